import { Screen } from "../Screen";

export { HomeScreen } from "./HomeScreen";
export { ImportScreen } from "./ImportScreen";
export { FolderListScreen } from "./FolderListScreen";
export const FolderDetailScreen = () => <Screen name="folder-detail" />;
