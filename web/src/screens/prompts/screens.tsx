import { useParams } from "react-router";
import { Screen } from "../Screen";
import { promptsTexts } from "./texts";

export const PromptListScreen = () => <Screen name="prompt-list" heading={promptsTexts.listHeading} />;

export function PromptEditorScreen() {
  const { id } = useParams();
  const editing = id !== undefined && id !== "0";
  return <Screen name="prompt-editor" heading={editing ? promptsTexts.editHeading : promptsTexts.newHeading} />;
}
