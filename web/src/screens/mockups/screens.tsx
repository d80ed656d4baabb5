import { MockupEditorScreen } from "./MockupEditorScreen";

export { MockupListScreen } from "./MockupListScreen";
export const MockupNewScreen = MockupEditorScreen;
export const MockupEditScreen = MockupEditorScreen;
