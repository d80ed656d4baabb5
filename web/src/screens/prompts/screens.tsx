export { PromptListScreen } from "./PromptListScreen";
export { PromptEditorScreen } from "./PromptEditorScreen";
