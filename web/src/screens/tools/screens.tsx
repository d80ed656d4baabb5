import "./tools.css";

export { MerchExcelScreen } from "./MerchExcelScreen";
export { ImageResizeScreen } from "./ImageResizeScreen";
export { DuplicateFilesScreen } from "./DuplicateFilesScreen";
export { DesignsScreen, GeneratorsScreen, PrintervalScreen } from "./PlaceholderScreens";
