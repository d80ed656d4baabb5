import { lazy, type ComponentType, type ReactNode } from "react";
import { Route, Routes } from "react-router";
import { AreaBoundary, areaRetries } from "./AreaBoundary";
import { SettingProvider } from "../state/settings";

/**
 * One screen of an area as a component that fetches the area's chunk on its first render, so the
 * start of the interface carries the frame alone and each area arrives on its first visit. A
 * fetch that failed stays failed until the seller asks for a retry; the next render after that
 * fetches the chunk again.
 */
function areaScreen<Area, Props extends object>(
  load: () => Promise<Area>,
  pick: (area: Area) => ComponentType<Props>,
): ComponentType<Props> {
  let failedBeforeRetry: number | null = null;
  const fetchScreen = () =>
    lazy(() =>
      load().then(
        (area) => ({ default: pick(area) }),
        (error: unknown) => {
          failedBeforeRetry = areaRetries.count;
          throw error;
        },
      ),
    );
  let current = fetchScreen();
  return function AreaScreen(props: Props) {
    if (failedBeforeRetry !== null && areaRetries.count > failedBeforeRetry) {
      failedBeforeRetry = null;
      current = fetchScreen();
    }
    const Loaded = current;
    return <Loaded {...props} />;
  };
}

const folders = () => import("../screens/folders/screens");
const products = () => import("../screens/products/screens");
const prompts = () => import("../screens/prompts/screens");
const mockups = () => import("../screens/mockups/screens");
const profiles = () => import("../screens/profiles/screens");
const settings = () => import("../screens/settings/screens");
const tools = () => import("../screens/tools/screens");

const HomeScreen = areaScreen(folders, (a) => a.HomeScreen);
const ImportScreen = areaScreen(folders, (a) => a.ImportScreen);
const FolderListScreen = areaScreen(folders, (a) => a.FolderListScreen);
const FolderDetailScreen = areaScreen(folders, (a) => a.FolderDetailScreen);
const ProductListScreen = areaScreen(products, (a) => a.ProductListScreen);
const ProductDetailScreen = areaScreen(products, (a) => a.ProductDetailScreen);
const PromptListScreen = areaScreen(prompts, (a) => a.PromptListScreen);
const PromptEditorScreen = areaScreen(prompts, (a) => a.PromptEditorScreen);
const MockupListScreen = areaScreen(mockups, (a) => a.MockupListScreen);
const MockupNewScreen = areaScreen(mockups, (a) => a.MockupNewScreen);
const MockupEditScreen = areaScreen(mockups, (a) => a.MockupEditScreen);
const ProfilesScreen = areaScreen(profiles, (a) => a.ProfilesScreen);
const SettingsScreen = areaScreen(settings, (a) => a.SettingsScreen);
const MerchExcelScreen = areaScreen(tools, (a) => a.MerchExcelScreen);
const ImageResizeScreen = areaScreen(tools, (a) => a.ImageResizeScreen);
const DuplicateFilesScreen = areaScreen(tools, (a) => a.DuplicateFilesScreen);
const PrintervalScreen = areaScreen(tools, (a) => a.PrintervalScreen);
const GeneratorsScreen = areaScreen(tools, (a) => a.GeneratorsScreen);
const DesignsScreen = areaScreen(tools, (a) => a.DesignsScreen);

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
  {
    path: "/import_processes/:id/import/",
    screen: () => <ImportScreen addToFolder />,
    settings: false,
  },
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
        <Route
          key={r.path}
          path={r.path}
          element={
            <AreaBoundary>
              {r.settings ? <SettingProvider>{r.screen()}</SettingProvider> : r.screen()}
            </AreaBoundary>
          }
        />
      ))}
      <Route path="*" element={null} />
    </Routes>
  );
}
