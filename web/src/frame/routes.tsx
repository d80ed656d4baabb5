import type { ReactNode } from "react";
import { Route, Routes } from "react-router";
import { SettingProvider } from "./settings";
import { FolderDetailScreen, FolderListScreen, HomeScreen, ImportScreen } from "../screens/folders/screens";
import { ProductDetailScreen, ProductListScreen } from "../screens/products/screens";
import { PromptEditorScreen, PromptListScreen } from "../screens/prompts/screens";
import { MockupEditScreen, MockupListScreen, MockupNewScreen } from "../screens/mockups/screens";
import { ProfilesScreen } from "../screens/profiles/screens";
import { SettingsScreen } from "../screens/settings/screens";
import {
  DesignsScreen, DuplicateFilesScreen, GeneratorsScreen, ImageResizeScreen, MerchExcelScreen, PrintervalScreen,
} from "../screens/tools/screens";

interface RouteRow {
  path: string;
  screen: () => ReactNode;
  /** Whether the screen gets a fresh settings state of its own. */
  settings: boolean;
}

export const ROUTES: RouteRow[] = [
  { path: "/", screen: () => <HomeScreen />, settings: true },
  { path: "/home", screen: () => <HomeScreen />, settings: true },
  { path: "/spy_tool", screen: () => <HomeScreen />, settings: true },
  { path: "/import", screen: () => <ImportScreen addToFolder={false} />, settings: false },
  { path: "/import_processes/:id/import/", screen: () => <ImportScreen addToFolder />, settings: false },
  { path: "/import_processes", screen: () => <FolderListScreen />, settings: false },
  { path: "/import_processes/:id", screen: () => <FolderDetailScreen />, settings: true },
  { path: "/products", screen: () => <ProductListScreen />, settings: false },
  { path: "/products/:id", screen: () => <ProductDetailScreen />, settings: false },
  { path: "/ai_prompts", screen: () => <PromptListScreen />, settings: false },
  { path: "/ai_prompts/new", screen: () => <PromptEditorScreen />, settings: false },
  { path: "/ai_prompts/:id", screen: () => <PromptEditorScreen />, settings: false },
  { path: "/mockup_settings", screen: () => <MockupListScreen />, settings: false },
  { path: "/mockup_settings/new", screen: () => <MockupNewScreen />, settings: false },
  { path: "/mockup_settings/:id", screen: () => <MockupEditScreen />, settings: false },
  { path: "/antidetect_profiles", screen: () => <ProfilesScreen />, settings: true },
  { path: "/setting", screen: () => <SettingsScreen />, settings: true },
  { path: "/merch", screen: () => <MerchExcelScreen />, settings: false },
  { path: "/excel_generators", screen: () => <MerchExcelScreen />, settings: false },
  { path: "/image_resize", screen: () => <ImageResizeScreen />, settings: false },
  { path: "/remove_duplicate_files", screen: () => <DuplicateFilesScreen />, settings: false },
  { path: "/printerval", screen: () => <PrintervalScreen />, settings: false },
  { path: "/generators", screen: () => <GeneratorsScreen />, settings: false },
  { path: "/designs", screen: () => <DesignsScreen />, settings: false },
];

/** Every route; a path that matches none leaves the content area empty. */
export function AppRoutes() {
  return (
    <Routes>
      {ROUTES.map((r) => (
        <Route key={r.path} path={r.path}
          element={r.settings ? <SettingProvider>{r.screen()}</SettingProvider> : r.screen()} />
      ))}
      <Route path="*" element={null} />
    </Routes>
  );
}
