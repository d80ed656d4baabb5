import { Screen } from "../Screen";
import { mockupsTexts } from "./texts";

export const MockupListScreen = () => <Screen name="mockup-list" heading={mockupsTexts.listHeading} />;
export const MockupNewScreen = () => <Screen name="mockup-new" heading={mockupsTexts.newHeading} />;
export const MockupEditScreen = () => <Screen name="mockup-edit" />;
