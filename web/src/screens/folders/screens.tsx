export { HomeScreen } from "./HomeScreen";
export { ImportScreen } from "./ImportScreen";
export { FolderListScreen } from "./FolderListScreen";
export { FolderDetailScreen } from "./detail/FolderDetailScreen";
