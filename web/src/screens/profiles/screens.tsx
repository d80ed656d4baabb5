import { Screen } from "../Screen";
import { profilesTexts } from "./texts";

export const ProfilesScreen = () => <Screen name="profiles" heading={profilesTexts.heading} />;
