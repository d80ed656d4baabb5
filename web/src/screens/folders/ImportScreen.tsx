import { useRef, useState } from "react";
import { useNavigate, useParams } from "react-router";
import {
  convertFileSrc,
  dialog,
  invoke,
  newFileReading,
  type DesignFiles,
  type FileReading,
} from "../../platform";
import { failureToast, toast } from "../../state/toastStore";
import { backgroundFor } from "../../listings/backgroundRule";
import { ColorPicker } from "../../widgets/ColorPicker";
import { Modal } from "../../widgets/Modal";
import { Select } from "../../widgets/Select";
import { Screen } from "../../widgets/Screen";
import { readColorsInBatches, readDesignColor } from "./dominantColor";
import { editedTitle, noItemHasColor, sortedByTitle, type ImportItem } from "./importItems";
import type { ImportProcess } from "./folderList";
import { PREVIEW_PAGE_SIZE, previewPageCount, previewPageMarks } from "./previewPager";
import { foldersTexts as T, IMPORT_KINDS, IMPORT_SOURCES } from "./texts";
import { Button } from "../../widgets/Button";
import { Icon } from "../../widgets/icons";
import { logFailure, reportFailure, useBusyAttempt } from "../../state/failures";
import { useRecord } from "../../state/useCommand";
import { SPINNER } from "../../widgets/icons";

type Kind = "Design" | "Product";
type Source = "Folder" | "CSV";

const SAMPLE_CSV_URL = import.meta.env.VITE_KESTRUNE_SAMPLE_CSV_URL ?? "";

/** The folder of the route, when adding to one; null on a new folder or until it loads. */
function useRouteFolder(folderId: number): ImportProcess | null {
  return useRecord("get_import_process", folderId === 0 ? null : { import_process_id: folderId });
}

function PreviewPager({
  page,
  last,
  onPage,
}: {
  page: number;
  last: number;
  onPage: (page: number) => void;
}) {
  if (last <= 1) return null;
  return (
    <nav className="preview-pager" aria-label={T.previewPager}>
      <Button aria-label={T.previousPage} disabled={page <= 1} onClick={() => onPage(page - 1)}>
        {Icon.chevronLeft}
      </Button>
      {previewPageMarks(page, last).map((mark, i) =>
        mark === "gap" ? (
          <span key={`gap-${i}`} className="page-gap" data-page-mark="…">
            …
          </span>
        ) : (
          <Button
            key={mark}
            variant="plain"
            className={mark === page ? "page-mark current" : "page-mark"}
            aria-current={mark === page ? "page" : undefined}
            data-page-mark={mark}
            onClick={() => onPage(mark)}
          >
            {mark}
          </Button>
        ),
      )}
      <Button aria-label={T.nextPage} disabled={page >= last} onClick={() => onPage(page + 1)}>
        {Icon.chevronRight}
      </Button>
    </nav>
  );
}

function PreviewCell(props: {
  item: ImportItem;
  reading: FileReading;
  onRemove: () => void;
  onColor: (color: string) => void;
}) {
  const { item } = props;
  const color = item.color ?? "";
  const image = item.images[0];
  return (
    <div className="preview-cell" data-preview-item={item.title} data-color={color}>
      <div
        className="preview-image"
        style={{ background: color === "" ? "transparent" : backgroundFor(color) }}
      >
        {image !== undefined && (
          <img src={convertFileSrc(image, props.reading, 209)} height={209} loading="lazy" alt="" />
        )}
        <Button
          variant="plain"
          className="remove-item"
          aria-label={T.removeItem}
          onClick={props.onRemove}
        >
          {Icon.close}
        </Button>
      </div>
      <div className="preview-title">{item.title}</div>
      {color !== "" && <ColorPicker color={color} onChange={props.onColor} />}
    </div>
  );
}

function PreviewGrid({
  items,
  setItems,
  reading,
}: {
  items: ImportItem[];
  setItems: (items: ImportItem[]) => void;
  reading: FileReading;
}) {
  const [page, setPage] = useState(1);
  const last = previewPageCount(items.length);
  const current = Math.min(page, last);
  if (items.length === 0) return <div className="no-results">{T.noResults}</div>;
  const start = (current - 1) * PREVIEW_PAGE_SIZE;
  const shown = items.slice(start, start + PREVIEW_PAGE_SIZE);
  return (
    <>
      <div className="preview-grid">
        {shown.map((item, i) => (
          <PreviewCell
            key={`${start + i}:${item.images[0] ?? item.title}`}
            item={item}
            reading={reading}
            onRemove={() => setItems(items.filter((_, j) => j !== start + i))}
            onColor={(color) =>
              setItems(items.map((it, j) => (j === start + i ? { ...it, color } : it)))
            }
          />
        ))}
      </div>
      <PreviewPager
        page={current}
        last={last}
        onPage={(next) => {
          setPage(next);
          // A new page starts at its first row, not where the pager was.
          window.scrollTo({ top: 0 });
        }}
      />
    </>
  );
}

function BulkColorDialog({ onSave }: { onSave: (color: string) => void }) {
  const [open, setOpen] = useState(false);
  const [color, setColor] = useState("#ffffff");
  return (
    <>
      <Button onClick={() => setOpen(true)}>{T.setColor}</Button>
      <Modal open={open} onOpenChange={setOpen} title={T.setColor}>
        <div className="field">
          <label>{T.setColorLabel}</label>
          <ColorPicker color={color} size="md" onChange={setColor} />
        </div>
        <div className="buttons">
          <Button
            variant="primary"
            onClick={() => {
              onSave(color);
              setOpen(false);
            }}
          >
            {T.save}
          </Button>
        </div>
      </Modal>
    </>
  );
}

function BulkTitleDialog({
  onSave,
}: {
  onSave: (prefix: string, suffix: string, remove: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const [prefix, setPrefix] = useState("");
  const [suffix, setSuffix] = useState("");
  const [remove, setRemove] = useState("");
  const field = (id: string, label: string, value: string, set: (v: string) => void) => (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      <input id={id} value={value} onChange={(e) => set(e.target.value)} />
    </div>
  );
  return (
    <>
      <Button onClick={() => setOpen(true)}>{T.editTitle}</Button>
      <Modal open={open} onOpenChange={setOpen} title={T.editTitle}>
        {field("title-prefix", T.titlePrefixLabel, prefix, setPrefix)}
        {field("title-suffix", T.titleSuffixLabel, suffix, setSuffix)}
        {field("title-remove", T.titleRemoveLabel, remove, setRemove)}
        <div className="buttons">
          <Button
            variant="primary"
            onClick={() => {
              onSave(prefix, suffix, remove);
              setOpen(false);
            }}
          >
            {T.save}
          </Button>
        </div>
      </Modal>
    </>
  );
}

function Toolbar({
  items,
  setItems,
}: {
  items: ImportItem[];
  setItems: (items: ImportItem[]) => void;
}) {
  const [progress, setProgress] = useState(0);
  const [reading, setReading] = useState(false);
  const [resizing, runResize] = useBusyAttempt();

  const readColors = async () => {
    setReading(true);
    setProgress(0);
    // Colours are read from the designs as they are now, not as the preview last showed them.
    const reading = newFileReading();
    const read = (item: ImportItem) =>
      item.images[0] === undefined
        ? Promise.resolve(null)
        : readDesignColor(item.images[0], reading);
    const next = await readColorsInBatches(items, read, setProgress);
    setItems(next);
    setProgress(100);
    setReading(false);
  };

  const resize = () =>
    runResize("start_resize_images_by_local_link", async () => {
      for (const item of items)
        await invoke("start_resize_images_by_local_link", { local_link: item.images[0] ?? "" });
    });

  return (
    <div className="toolbar">
      <Button disabled={reading} onClick={() => void readColors()}>
        {T.dominantPrefix}
        {progress}%{reading && SPINNER}
      </Button>
      <Button disabled={resizing} onClick={() => void resize()}>
        {T.resize}
        {resizing && SPINNER}
      </Button>
      <BulkColorDialog onSave={(color) => setItems(items.map((item) => ({ ...item, color })))} />
      <BulkTitleDialog
        onSave={(prefix, suffix, remove) =>
          setItems(
            items.map((item) => ({
              ...item,
              title: editedTitle(item.title, prefix, suffix, remove),
            })),
          )
        }
      />
    </div>
  );
}

export function ImportScreen({ addToFolder }: { addToFolder: boolean }) {
  const navigate = useNavigate();
  const params = useParams();
  const folderId = addToFolder ? Number(params.id) || 0 : 0;
  const folder = useRouteFolder(folderId);
  const [path, setPath] = useState("");
  const [items, setItems] = useState<ImportItem[]>([]);
  const [kind, setKind] = useState<Kind>("Design");
  const [source, setSource] = useState<Source>("Folder");
  const [name, setName] = useState("");
  // Each new choice starts the preview again on its first page, and reads the files anew.
  const [scan, setScan] = useState(newFileReading);
  const folderNote = folder?.note ?? "";

  const choose = async () => {
    let picked: string | string[] | null;
    try {
      picked = await dialog.open({ directory: source === "Folder", multiple: false });
    } catch (e) {
      logFailure("plugin:dialog|open", e);
      return;
    }
    if (typeof picked !== "string") return;
    setPath(picked);
    setScan(newFileReading());
    try {
      if (source === "Folder") {
        setItems(
          sortedByTitle(await invoke("import_product_from_folder", { folder_path: picked })),
        );
      } else {
        setItems(await invoke("import_designs_from_file", { file_path: picked }));
      }
    } catch (e) {
      logFailure("import scan", e);
    }
  };

  const [importing, setImporting] = useState(false);
  // Two clicks can land before the button shows as disabled; the ref turns the second one away.
  const importRunning = useRef(false);

  /** The product import's arguments; the name rides along, although the command reads no such key. */
  const productImport = (importName: string) => ({
    import_name: importName,
    import_path: path,
    product_params: items,
  });

  /** Sends the import of the chosen kind; answers the folder's id, 0 when nothing was imported. */
  const sendImport = (importName: string): Promise<number> =>
    kind === "Design"
      ? invoke("import_designs", {
          import_name: importName,
          import_path: path,
          design_params: items as DesignFiles[],
          import_process_id: folderId,
        })
      : invoke("import_products", productImport(importName));

  // One press, one import: the button stays disabled until the answer is in. An answer of 0 means
  // the back end made no folder, so the screen keeps the preview and the seller's edits.
  const confirm = async () => {
    if (importRunning.current) return;
    if (kind === "Design" && noItemHasColor(items)) {
      toast({ title: T.errorTitle, description: T.noColorDescription });
      return;
    }
    importRunning.current = true;
    setImporting(true);
    const command = kind === "Design" ? "import_designs" : "import_products";
    let id: number;
    try {
      id = await sendImport(addToFolder ? "" : name);
    } catch (e) {
      // A rejected import of products shows nothing.
      reportFailure(
        command,
        e,
        kind === "Design" ? { title: T.errorTitle, what: T.importFailed } : undefined,
      );
      return;
    } finally {
      importRunning.current = false;
      setImporting(false);
    }
    if (id === 0) {
      logFailure(command, "no folder was created");
      failureToast(T.errorTitle, T.importFailed, T.noFolderCreated);
      return;
    }
    void navigate(`/import_processes/${id}`);
    toast({ title: T.importDone });
  };

  // The form and the preview stay mounted, so that going back to the form and choosing again
  // keeps the toolbar's dialog texts and colour.
  const header = addToFolder ? `${T.importHeaderAdd}${folderNote}` : T.importHeaderNew;
  return (
    <Screen name={addToFolder ? "import-add" : "import"}>
      <section className="import-preview" hidden={path === ""}>
        <div className="preview-head">
          <Button variant="icon" aria-label={T.back} onClick={() => setPath("")}>
            {Icon.arrowLeft}
          </Button>
          <h2 className="section-heading">{T.previewHeading}</h2>
          <Button
            variant="primary"
            disabled={importing}
            aria-busy={importing}
            onClick={() => void confirm()}
          >
            {T.confirmPrefix}
            {items.length}
            {T.confirmSuffix}
            {importing && SPINNER}
          </Button>
        </div>
        <Toolbar items={items} setItems={setItems} />
        <PreviewGrid key={scan} items={items} setItems={setItems} reading={scan} />
      </section>
      <section className="import-form" hidden={path !== ""}>
        <h1 className="screen-heading">{header}</h1>
        <div className="field">
          <label htmlFor="import-name">{T.folderNameLabel}</label>
          <input
            id="import-name"
            placeholder={T.folderNamePlaceholder}
            value={addToFolder ? folderNote : name}
            readOnly={addToFolder}
            disabled={addToFolder}
            onChange={(e) => setName(e.target.value)}
          />
        </div>
        <div className="import-source-head">
          <h2 className="section-heading">
            {addToFolder ? T.importHeadingAdd : T.importHeadingNew}
          </h2>
          {SAMPLE_CSV_URL !== "" && (
            <a href={SAMPLE_CSV_URL} target="_blank" rel="noopener noreferrer">
              {T.sampleCsv}
            </a>
          )}
        </div>
        <div className="import-selects">
          <Select
            label={T.kindLabel}
            value={kind}
            options={IMPORT_KINDS}
            onChange={(v) => setKind(v as Kind)}
          />
          <Select
            label={T.sourceLabel}
            value={source}
            options={IMPORT_SOURCES}
            onChange={(v) => setSource(v as Source)}
          />
        </div>
        <div className="import-box">
          <div className="import-box-title">
            {T.importBoxPrefix}
            {kind}
            {T.importBoxJoin}
            {source}
          </div>
          <div>
            {T.clickToChoose}
            {source}
          </div>
          <Button variant="primary" onClick={() => void choose()}>
            {T.chooseFolder}
          </Button>
        </div>
      </section>
    </Screen>
  );
}
