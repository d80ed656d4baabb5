import { Screen } from "../Screen";
import { settingsTexts } from "./texts";

export const SettingsScreen = () => <Screen name="settings" heading={settingsTexts.heading} />;
