import { Screen } from "../Screen";
import { foldersTexts } from "./texts";

export const HomeScreen = () => <Screen name="home" />;
export const ImportScreen = ({ addToFolder }: { addToFolder: boolean }) => (
  <Screen name={addToFolder ? "import-add" : "import"}
    heading={addToFolder ? foldersTexts.importHeadingAdd : foldersTexts.importHeadingNew} />
);
export const FolderListScreen = () => <Screen name="folder-list" heading={foldersTexts.folderListHeading} />;
export const FolderDetailScreen = () => <Screen name="folder-detail" />;
