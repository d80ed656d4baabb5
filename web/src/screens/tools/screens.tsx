import { Screen } from "../Screen";
import { toolsTexts } from "./texts";

export const MerchExcelScreen = () => <Screen name="merch-excel" heading={toolsTexts.merchHeading} />;
export const ImageResizeScreen = () => <Screen name="image-resize" heading={toolsTexts.imageResizeHeading} />;
export const DuplicateFilesScreen = () => <Screen name="duplicate-files" heading={toolsTexts.duplicateHeading} />;
export const PrintervalScreen = () => <Screen name="printerval" heading={toolsTexts.printervalHeading} />;
export const GeneratorsScreen = () => (
  <main className="screen" data-screen="generators">{toolsTexts.generatorsText}</main>
);
export const DesignsScreen = () => <Screen name="designs" heading={toolsTexts.designsHeading} />;
