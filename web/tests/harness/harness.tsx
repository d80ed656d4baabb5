// Test page: the real frame and widgets over a fake transport. "?widget=<name>" mounts one
// widget fixture instead of the whole interface. The fake's call log and a few hooks are
// published on window for the browser tests.
import { useState, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { BrowserRouter } from "react-router";
import {
  CommandFailure,
  FakeTransport,
  setTransport,
  type Args,
  type CommandName,
} from "../../src/platform";
import { startInterface } from "../../src/frame/start";
import { causeText, toast } from "../../src/state/toastStore";
import { useCommand } from "../../src/state/useCommand";
import { Toaster } from "../../src/frame/Toaster";
import { DataTable, type DataColumn } from "../../src/widgets/DataTable";
import { ProductTable, type ProductRow } from "../../src/widgets/ProductTable";
import { AIPromptProvider, type AIPromptState } from "../../src/listings/AIPromptContext";
import { AiGenerationPanel } from "../../src/widgets/AiGenerationPanel";
import { MerchTemplatePicker } from "../../src/widgets/MerchTemplatePicker";
import { ProfilePicker } from "../../src/widgets/ProfilePicker";
import "../../src/styles.css";
import { present } from "../present";

const storeData: Record<string, unknown> = {};
const fake = new FakeTransport({
  "plugin:os|platform": () => "linux",
  "plugin:window|show": () => null,
  "plugin:http|fetch": () => {
    throw new CommandFailure("connection refused");
  },
  "plugin:store|get": (a: Args) => storeData[a.key as string] ?? null,
  "plugin:store|set": (a: Args) => void (storeData[a.key as string] = a.value),
  "plugin:store|save": () => null,
  query_ai_prompts: () => [
    { id: 1, name: "Merch mặc định", platform: "MERCH" },
    { id: 7, name: "TeePublic riêng", platform: "TEEPUBLIC" },
  ],
  query_merch_upload_settings: () => [
    { id: 2, name: "Mẫu hai" },
    { id: 3, name: "Mẫu ba" },
  ],
  query_antidetect_profiles: () => [
    { id: 1, name: "Hồ sơ A", antidetect_profile_id: "gen-a", antidetect_name: "genlogin" },
    { id: 2, name: "Hồ sơ B", antidetect_profile_id: "gpm-b", antidetect_name: "gpmlogin" },
  ],
  update_products_design_color: () => null,
  // Answers its argument back, except that the first call with n = 2 is rejected.
  echo_n: (a: Args) => {
    if (a.n === 2 && !failedOnce) {
      failedOnce = true;
      throw new CommandFailure("lỗi thử");
    }
    return { n: a.n };
  },
});
let failedOnce = false;
setTransport(fake);

const reports: unknown[] = [];
Object.assign(window, {
  __calls: fake.calls,
  __store: storeData,
  __reports: reports,
  __toast: toast,
});

interface Item {
  id: number;
  name: string;
}
const items = (n: number): Item[] =>
  Array.from({ length: n }, (_, i) => ({ id: i + 1, name: `Mục ${i + 1}` }));
const itemColumns: DataColumn<Item>[] = [
  { accessorKey: "id", title: "ID" },
  { accessorKey: "name", title: "Name" },
  { id: "actions", title: "Actions", cell: (row) => <span>#{row.id}</span> },
];

function OwnerPaged({ count }: { count: number }) {
  const [page, setPage] = useState(0);
  return (
    <DataTable columns={itemColumns} rows={items(count)} pageIndex={page} onPageChange={setPage} />
  );
}

const products: ProductRow[] = [
  {
    id: 11,
    link: "/tmp/a.png",
    title: "Áo một",
    design_color: null,
    merch_uploaded: true,
    teepublic_uploaded: false,
    tiktokshop_uploaded: false,
    redbubble_uploaded: false,
  },
  {
    id: 12,
    link: "/tmp/b.png",
    title: "Áo hai",
    design_color: "#1e429f",
    merch_uploaded: false,
    teepublic_uploaded: true,
    tiktokshop_uploaded: true,
    redbubble_uploaded: false,
  },
];

function ProductFixture() {
  const [page, setPage] = useState(0);
  return <ProductTable rows={products} pageIndex={page} onPageChange={setPage} />;
}

function PanelFixture() {
  const [shown, setShown] = useState(true);
  const [initial] = useState<AIPromptState>({
    productId: 5,
    isShowExpand: false,
    isCheckAutoSave: true,
    aiPromptId: "1",
    promtData: { title: "T", description: "D", main_tag: "m", supporting_tags: ["a", "b"] },
  });
  if (!shown) return <div data-panel-hidden="">hidden</div>;
  return (
    <AIPromptProvider initialState={initial}>
      <AiGenerationPanel
        platform="TEEPUBLIC"
        onShowChange={setShown}
        onSave={(d) => reports.push(d)}
      />
    </AIPromptProvider>
  );
}

function LoaderFixture() {
  const [n, setN] = useState(1);
  const { data, isLoading, error, refetch } = useCommand<CommandName, { n: number }>(
    "echo_n" as CommandName,
    { n } as never,
    [n],
  );
  return (
    <div>
      <output
        data-loader=""
        data-loading={isLoading}
        data-error={error === null ? "" : causeText(error)}
      >
        {data ? data.n : "null"}
      </output>
      <button type="button" onClick={() => setN((x) => x + 1)}>
        next
      </button>
      <button type="button" onClick={refetch}>
        refetch
      </button>
    </div>
  );
}

const fixtures: Record<string, () => ReactNode> = {
  loader: () => <LoaderFixture />,
  "table-owner-26": () => <OwnerPaged count={26} />,
  "table-self-11": () => <DataTable columns={itemColumns} rows={items(11)} />,
  "table-empty": () => <DataTable columns={itemColumns} rows={[]} />,
  "product-table": () => <ProductFixture />,
  "ai-panel": () => <PanelFixture />,
  "merch-picker": () => <MerchTemplatePicker onChange={(id) => reports.push(id)} />,
  "profile-picker": () => <ProfilePicker onChange={(id) => reports.push(id)} />,
  toasts: () => <Toaster />,
};

const root = present(document.getElementById("root"), "the #root element");
const widget = new URLSearchParams(location.search).get("widget");
const fixture = widget ? fixtures[widget] : undefined;
if (fixture) {
  createRoot(root).render(
    <BrowserRouter>
      <div data-fixture={widget}>{fixture()}</div>
    </BrowserRouter>,
  );
} else {
  startInterface(root);
}
