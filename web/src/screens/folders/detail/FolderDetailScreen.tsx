import { useEffect, useRef, useState } from "react";
import { Link, useNavigate, useParams } from "react-router";
import {
  invoke,
  invokeNamed,
  invokeWithProgress,
  store,
  type JobProgress,
  type ProductWithImages,
} from "../../../platform";
import { readStoreText, StoreKey, type ProductListDisplay } from "../../../platform/storeKeys";
import { loadData, useSettingContext } from "../../../state/settings";
import { toast } from "../../../state/toastStore";
import { attempt, loggedAs, SAVE_FAILED, useBusyAttempt } from "../../../state/failures";
import { useCommand, useRecord } from "../../../state/useCommand";
import { useUploadServerStatus } from "../../../state/uploadServer";
import { Modal } from "../../../widgets/Modal";
import { ProductTable } from "../../../widgets/ProductTable";
import { Select } from "../../../widgets/Select";
import { Tooltip } from "../../../widgets/Tooltip";
import { Screen } from "../../../widgets/Screen";
import { AutoUploadPanel } from "./AutoUploadPanel";
import { BulkAiButton, type BulkAiRequest } from "./BulkAiDialog";
import { Icon } from "../../../widgets/icons";
import { IconButton } from "../../../widgets/IconButton";
import { ImportProcessProvider, useImportProcess } from "./ImportProcessContext";
import { buildRows, isMetadataDisplay, LISTING_KINDS, type StoredRecord } from "./listings";
import { MetadataToolbar } from "./MetadataToolbar";
import { MetadataView } from "./MetadataView";
import { MockupDialog, type MockupChoice } from "./MockupDialog";
import { detailTexts as T } from "./texts";
import "./detail.css";
import { Button } from "../../../widgets/Button";

const VIEW_OPTIONS: { value: ProductListDisplay; label: string }[] = [
  { value: "DISPLAY_PRODUCT_LIST", label: T.viewList },
  { value: "DISPLAY_PRODUCT_METADATA_MERCH", label: T.viewMerch },
  { value: "DISPLAY_PRODUCT_METADATA_TEEPUBLIC", label: T.viewTeepublic },
  { value: "DISPLAY_PRODUCT_METADATA_REDBUBBLE", label: T.viewRedbubble },
  { value: "DISPLAY_PRODUCT_METADATA_TIKTOKSHOP", label: T.viewTiktok },
];

const WATERMARK_GROUP_SIZE = 3;

const RESIZE_MAX_WIDTH = 4500;

/** The folder's products with their images as stored now, or null when they cannot be read. */
async function folderImages(importProcessId: number): Promise<ProductWithImages[] | null> {
  const read = await attempt("get_products_by_import_process", () =>
    invoke("get_products_by_import_process", { import_process_id: importProcessId }),
  );
  return read.ok && Array.isArray(read.value) ? read.value : null;
}

/** How many products have a mockup image now that no product had `before`. */
function productsWithNewMockups(before: ProductWithImages[], after: ProductWithImages[]): number {
  const known = new Set(before.flatMap((p) => p.images.map((image) => image.id)));
  return after.filter((p) => p.images.some((image) => !known.has(image.id) && image.url !== p.link))
    .length;
}

/** Cuts ids into groups of `size`, the last one possibly shorter. */
export function chunk<T>(items: T[], size: number): T[][] {
  const groups: T[][] = [];
  for (let i = 0; i < items.length; i += size) groups.push(items.slice(i, i + size));
  return groups;
}

function useStoredView(): [ProductListDisplay | null, (v: ProductListDisplay) => void] {
  const [view, setView] = useState<ProductListDisplay | null>(null);
  useEffect(() => {
    readStoreText(StoreKey.displayProductsList).then(
      (text) =>
        setView(
          VIEW_OPTIONS.some((o) => o.value === text)
            ? (text as ProductListDisplay)
            : "DISPLAY_PRODUCT_LIST",
        ),
      () => setView("DISPLAY_PRODUCT_LIST"),
    );
  }, []);
  const choose = (next: ProductListDisplay) => {
    setView(next);
    // Kept in memory; the store file is written at the next save or when the application exits.
    store.set(StoreKey.displayProductsList, next).catch(loggedAs("plugin:store|set"));
  };
  return [view, choose];
}

function RenameButton({ note }: { note: string }) {
  const { importProcessId, loadImportProcess } = useImportProcess();
  const [open, setOpen] = useState(false);
  const [title, setTitle] = useState(note);
  useEffect(() => setTitle(note), [note]);
  // A failed rename keeps the dialog open with the typed name, so it can be saved again.
  const save = async () => {
    const renamed = await attempt(
      "update_import_progress",
      () => invoke("update_import_progress", { import_process_id: importProcessId, title }),
      SAVE_FAILED,
    );
    if (!renamed.ok) return;
    setOpen(false);
    await loadImportProcess();
  };
  return (
    <>
      <Button variant="icon" aria-label={T.renameLabel.trim()} onClick={() => setOpen(true)}>
        {Icon.pencil}
      </Button>
      <Modal open={open} onOpenChange={setOpen} title={T.renameLabel.trim()} hideTitle>
        <div className="field">
          <label htmlFor="folder-name">{T.renameLabel}</label>
          <input id="folder-name" value={title} onChange={(e) => setTitle(e.target.value)} />
        </div>
        <div className="buttons">
          <Button variant="primary" onClick={() => void save()}>
            {T.save}
          </Button>
        </div>
      </Modal>
    </>
  );
}

function CountTag({
  label,
  count,
  running,
  tooltip,
}: {
  label: string;
  count: number;
  running?: boolean;
  tooltip?: string;
}) {
  const tag = (
    <span className="tag" data-tag={label.trim()} tabIndex={tooltip ? 0 : undefined}>
      {label}
      {count}
      {running && Icon.uploadPulse}
    </span>
  );
  return tooltip ? (
    <Tooltip text={tooltip} delay={10}>
      {tag}
    </Tooltip>
  ) : (
    tag
  );
}

function FolderDetail() {
  const navigate = useNavigate();
  const {
    importProcessId,
    state,
    loadImportProcess,
    loadProducts,
    setRows,
    setGeneratingMetadata,
  } = useImportProcess();
  const { dispatch } = useSettingContext();
  const { uploadAPIAvailable } = useUploadServerStatus();
  const [view, setView] = useStoredView();
  const [page, setPage] = useState(0);
  const [merchRunning, setMerchRunning] = useState(false);
  const [teepublicRunning, setTeepublicRunning] = useState(false);
  const [watermarkBusy, runWatermark] = useBusyAttempt();
  const [resizeBusy, runResize] = useBusyAttempt();
  const [mockupBusy, runMockup] = useBusyAttempt();
  const resizeJob = useJobProgress();
  const mockupJob = useJobProgress();
  const [mockupOpen, setMockupOpen] = useState(false);
  const record = state.importProcess;

  const setting = useCommand("get_setting");
  useEffect(() => {
    if (setting.data) dispatch(loadData(setting.data));
  }, [setting.data, dispatch]);

  useEffect(() => {
    if (importProcessId !== 0) void loadImportProcess();
  }, [importProcessId, loadImportProcess]);
  useEffect(() => {
    if (view !== null) void loadProducts();
  }, [view, loadProducts]);
  useEffect(() => {
    setMerchRunning(record.uploading_merch);
    setTeepublicRunning(record.uploading_teepublic);
  }, [record]);

  const merchProfile = useRecord(
    "get_antidetect_profile",
    record.merch_uploaded_antidetect_profile_id
      ? { id_value: record.merch_uploaded_antidetect_profile_id }
      : null,
  );
  const teepublicProfile = useRecord(
    "get_antidetect_profile",
    record.teepublic_uploaded_antidetect_profile_id
      ? { id_value: record.teepublic_uploaded_antidetect_profile_id }
      : null,
  );
  const merchTemplate = useRecord(
    "get_merch_upload_setting",
    record.upload_merch_setting_id
      ? { merch_upload_setting_id: record.upload_merch_setting_id }
      : null,
  );

  // The listing rows follow the products and the end of a bulk generation; the newest read wins.
  const rowsRead = useRef(0);
  useEffect(() => {
    if (view === null || !isMetadataDisplay(view)) return;
    const kind = LISTING_KINDS[view];
    const ticket = ++rowsRead.current;
    const products = state.products;
    invokeNamed(kind.commands.readByFolder, {
      import_process_id: importProcessId,
    }).then(
      (records) =>
        ticket === rowsRead.current &&
        setRows(
          buildRows(kind, products, Array.isArray(records) ? (records as StoredRecord[]) : []),
        ),
      loggedAs(kind.commands.readByFolder),
    );
  }, [view, state.products, state.generatingMetadata, importProcessId, setRows]);

  const removeWatermarks = () => {
    const ids = state.products.filter((p) => !p.removed_watermark).map((p) => p.id);
    return runWatermark("remove_watermark_for_products", () =>
      Promise.all(
        chunk(ids, WATERMARK_GROUP_SIZE).map((group) =>
          invoke("remove_watermark_for_products", { product_ids: group }),
        ),
      ),
    );
  };

  const resize = async () => {
    const track = resizeJob.start();
    const resized = await runResize("start_resize_images_by_import_process_id", () =>
      invokeWithProgress(
        "start_resize_images_by_import_process_id",
        { import_process_id: importProcessId, max_width: RESIZE_MAX_WIDTH },
        track,
      ),
    );
    if (resized.ok) resizeJob.tellCounts(T.resizeEnded);
  };

  const createMockups = async (choice: MockupChoice) => {
    setMockupOpen(false);
    toast({ title: T.mockupStarted, duration: 4000 });
    // The run answers null however many products it drew: their images before and after tell.
    const before = await folderImages(importProcessId);
    const track = mockupJob.start();
    const created = await runMockup(
      "create_mockup_images_for_import_process",
      () => {
        invoke("update_mockup_setting_to_import_process", {
          import_process_id: importProcessId,
          group_name: choice.group,
          mockup_id: choice.mockupId,
          output_folder: choice.folder,
        }).catch(loggedAs("update_mockup_setting_to_import_process"));
        return invokeWithProgress(
          "create_mockup_images_for_import_process",
          {
            import_process_id: importProcessId,
            group: choice.group,
            mockup_id: choice.mockupId,
            output_path: choice.folder,
          },
          track,
        );
      },
      { title: T.mockupFailed, what: T.mockupFolderFailedWhat },
    );
    const after = created.ok && before ? await folderImages(importProcessId) : null;
    await loadProducts();
    if (!before || !after || after.length === 0) return;
    const made = productsWithNewMockups(before, after);
    // A run that drew every design ends with its counts; one that fell short says how far.
    if (made === 0) toast({ title: T.mockupFailed, description: T.mockupNotCreated });
    else if (made < after.length)
      toast({ title: T.mockupPartly(made, after.length), description: T.mockupPartlyWhat });
    else mockupJob.tellCounts(T.mockupEnded);
  };

  // The run answers how many products needed texts, how many the AI answered and how many rows
  // were written, so the toast tells which of these fell short.
  const generate = async (request: BulkAiRequest) => {
    setGeneratingMetadata(true);
    const generated = await attempt(
      "gen_metadata_for_product_import_process",
      () =>
        invoke("gen_metadata_for_product_import_process", {
          import_process_id: importProcessId,
          platform: request.platform,
          ai_prompt_id: request.aiPromptId,
          additional_info: request.additionalInfo,
        }),
      { title: T.aiFailed, what: T.aiFailedWhat },
    );
    setGeneratingMetadata(false);
    if (!generated.ok) return;
    const counted = await attempt("count_teepublic_metadata_by_product_ids", () =>
      invoke("count_teepublic_metadata_by_product_ids", {
        product_ids: state.products.map((p) => p.id),
      }),
    );
    if (!counted.ok) return;
    const { needed, answered, written } = generated.value;
    if (needed === 0) toast({ title: T.aiNothingNeeded, description: T.aiNothingNeededWhat });
    else if (answered === 0) toast({ title: T.aiNoneWritten, description: T.aiNoneWrittenWhat });
    else if (written === 0) toast({ title: T.aiNoneStored, description: T.aiNoneStoredWhat });
    else
      toast({
        title: T.aiDone,
        description: T.aiWritten(written) + (written < needed ? T.aiLeftOut(needed - written) : ""),
        duration: 2000,
      });
  };

  const deleteFolder = async () => {
    const deleted = await attempt("delete_import_processes", () =>
      invoke("delete_import_processes", { import_process_id: importProcessId }),
    );
    if (deleted.ok) void navigate(-1);
  };

  const note = record.note ?? "";
  const title =
    record.id === 0 && importProcessId !== 0 && note === ""
      ? ""
      : note || `${T.untitled}${importProcessId}`;
  return (
    <Screen name="folder-detail">
      <div className="detail-header">
        <h1 className="detail-title">
          {title}
          <RenameButton note={note} />
        </h1>
        <Link className="button" to={`/import_processes/${importProcessId}/import/`}>
          {T.addDesigns}
        </Link>
      </div>
      <div className="detail-summary">
        <div className="detail-count">
          <span className="big" data-testid="product-count">
            {state.products.length}
          </span>
          <small>{T.designUnit}</small>
        </div>
        <div className="detail-facts">
          <div className="tags">
            <CountTag
              label={T.tagMerch}
              count={state.numberOfMerchUploadProduct}
              running={merchRunning}
              tooltip={merchTemplate?.name ?? undefined}
            />
            <CountTag
              label={T.tagTeepublic}
              count={state.numberOfTeepublicUploadProduct}
              running={teepublicRunning}
            />
            <CountTag label={T.tagRedbubble} count={state.numberOfRedbubbleUploadProduct} />
            <CountTag label={T.tagTiktok} count={state.numberOfTiktokUploadProduct} />
          </div>
          <div className="detail-path">
            {Icon.folder}
            <span>{record.import_path}</span>
          </div>
          <div className="detail-path">
            {Icon.shirt}
            <span>
              {record.mockup_group_name}
              {T.pathSeparator}
              {record.mockup_output_folder}
            </span>
          </div>
        </div>
        {uploadAPIAvailable && (
          <AutoUploadPanel
            importProcessId={importProcessId}
            productCount={state.products.length}
            numberOfUploadProduct={record.number_of_upload_product}
            uploadMerchSettingId={record.upload_merch_setting_id}
            merchProfile={merchProfile}
            teepublicProfile={teepublicProfile}
            onProfileStarted={(market) =>
              market === "merch"
                ? setMerchRunning(true)
                : market === "teepublic" && setTeepublicRunning(true)
            }
            onRunEnded={() => {
              // The back end has cleared the run's mark and counted its uploads by now.
              void loadImportProcess();
              void loadProducts();
            }}
          />
        )}
      </div>
      <div className="detail-actions">
        <MetadataToolbar />
        <IconButton
          label={T.mockupTooltip}
          icon={Icon.shirt}
          busy={mockupBusy}
          progress={mockupJob.text}
          onClick={() => setMockupOpen(true)}
        />
        <IconButton
          label={T.watermarkTooltip}
          icon={Icon.eraser}
          busy={watermarkBusy}
          onClick={() => void removeWatermarks()}
        />
        <IconButton
          label={T.resizeTooltip}
          icon={Icon.resize}
          busy={resizeBusy}
          progress={resizeJob.text}
          onClick={() => void resize()}
        />
        <BulkAiButton busy={state.generatingMetadata} onCreate={(r) => void generate(r)} />
        <div className="view-select">
          <Select
            label={T.viewPlaceholder}
            placeholder={T.viewPlaceholder}
            value={view ?? undefined}
            options={VIEW_OPTIONS}
            onChange={(v) => setView(v as ProductListDisplay)}
          />
        </div>
      </div>
      <MockupDialog
        open={mockupOpen}
        onOpenChange={setMockupOpen}
        running={mockupBusy}
        initial={{ group: "", mockupId: 0, folder: "" }}
        onCreate={(c) => void createMockups(c)}
      />
      <div className="detail-view" data-view={view ?? ""}>
        {view !== null && !isMetadataDisplay(view) && (
          <ProductTable rows={state.products} pageIndex={page} onPageChange={setPage} />
        )}
        {view !== null && isMetadataDisplay(view) && <MetadataView display={view} />}
      </div>
      <div className="detail-foot">
        <Button variant="danger" onClick={() => void deleteFolder()}>
          {T.deleteFolder}
        </Button>
      </div>
    </Screen>
  );
}

/** "/import_processes/:id": a fresh folder state for each folder id. */
/**
 * How far a job of the screen has come, as "done/found" for its button, and its last report,
 * whose counts are told when the job ends.
 */
function useJobProgress() {
  const [progress, setProgress] = useState<JobProgress | null>(null);
  const last = useRef<JobProgress | null>(null);
  const start = () => {
    last.current = null;
    setProgress(null);
    return (report: JobProgress) => {
      last.current = report;
      setProgress(report);
    };
  };
  const tellCounts = (title: string) => {
    const report = last.current;
    if (report?.finished)
      toast({ title, description: T.jobCounts(report.succeeded, report.failed) });
  };
  const text = progress ? `${progress.done}/${progress.found}` : undefined;
  return { text, start, tellCounts };
}

export function FolderDetailScreen() {
  const { id } = useParams();
  const importProcessId = Number.parseInt(id ?? "", 10) || 0;
  return (
    <ImportProcessProvider key={importProcessId} importProcessId={importProcessId}>
      <FolderDetail />
    </ImportProcessProvider>
  );
}
