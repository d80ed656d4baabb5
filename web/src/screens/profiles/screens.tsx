export { ProfilesScreen } from "./ProfilesScreen";
