import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { Link, useSearchParams } from "react-router";
import { convertFileSrc, invoke, invokeNamed, sourceSize } from "../../../platform";
import { useFileReading } from "../../../state/fileReading";
import { toast } from "../../../state/toastStore";
import { backgroundFor } from "../../../listings/backgroundRule";
import { ColorPicker } from "../../../widgets/ColorPicker";
import { DataTable, type DataColumn } from "../../../widgets/DataTable";
import { Icon } from "../../../widgets/icons";
import { wordsKeptWhole } from "../../../widgets/breakable";
import { IconButton } from "../../../widgets/IconButton";
import { useImportProcess } from "./ImportProcessContext";
import { listingSaveArgs, MERCH_TITLE_LIMIT, type ListingSchema } from "../../../listings/listings";
import { LISTING_KINDS, textsOfAnswer } from "./listings";
import { MockupDialog, type MockupChoice } from "./MockupDialog";
import type { ListingTexts, MetadataDisplay, MetadataRow, ProductImage } from "./model";
import { usePendingWork } from "../../../listings/pendingWork";
import { usableGeneration } from "../../../widgets/generatedTexts";
import { HeldAnswerNotice } from "../../../widgets/HeldAnswerNotice";
import { useGeneratedAnswers, type GeneratedAnswers } from "../../../widgets/generatedAnswers";
import { detailTexts as T } from "./texts";
import { Button } from "../../../widgets/Button";
import { attempt, logFailure, loggedAs, unsavedAs, useBusyAttempt } from "../../../state/failures";

export const TITLE_QUIET_MS = 300;
export const LISTING_QUIET_MS = 500;
const THUMBNAILS = 6;
/** The CSS heights the card draws its images at, for the thumbnails it asks for. */
const DESIGN_HEIGHT = 220;
const THUMBNAIL_HEIGHT = 40;

/** The page from the address query "page", counted from 0. */
function usePageParam(): [number, (page: number) => void] {
  const [params, setParams] = useSearchParams();
  const page = Math.max(0, Number.parseInt(params.get("page") ?? "0", 10) || 0);
  const setPage = (next: number) =>
    setParams((p) => {
      const copy = new URLSearchParams(p);
      copy.set("page", String(next));
      return copy;
    });
  return [page, setPage];
}

interface CardCopy {
  kind: ListingSchema;
  row: MetadataRow;
  texts: ListingTexts;
  /** Changes listing texts as the seller typed them and schedules their save. */
  edit: (patch: Record<string, string>) => void;
  /** The AI answers of the card's listing. */
  answers: GeneratedAnswers;
  listed: boolean;
  setListed: (on: boolean) => void;
}

const MetadataContext = createContext<CardCopy | null>(null);

function useCard(): CardCopy {
  const value = useContext(MetadataContext);
  if (!value) throw new Error("useCard must be used within a MetadataProvider");
  return value;
}

/** A card's own copy of its row: texts, listing flag, and their saves. */
function MetadataProvider({
  kind,
  row,
  children,
}: {
  kind: ListingSchema;
  row: MetadataRow;
  children: ReactNode;
}) {
  const { saves, changeRow } = useImportProcess();
  const [texts, setTexts] = useState<ListingTexts>(row.metadata);
  const [listed, setListedState] = useState(row[kind.flag] === true);
  const listing = usePendingWork(LISTING_QUIET_MS);
  const inFlight = useRef(0);
  const latest = useRef(texts);
  latest.current = texts;

  // A row handed in anew (a reload, another card's write-back) is taken unless this card
  // still has texts of its own on the way.
  useEffect(() => {
    if (listing.isPending() || inFlight.current > 0) return;
    setTexts(row.metadata);
    setListedState(row[kind.flag] === true);
  }, [row, kind, listing]);

  const productId = row.id;
  const change = (patch: Record<string, string>) => {
    const next = { ...latest.current, ...patch } as ListingTexts;
    latest.current = next;
    setTexts(next);
    listing.schedule(() => {
      inFlight.current += 1;
      void saves
        .of(kind.commands, productId)
        .save({ product_id: productId, ...listingSaveArgs(kind, next) }, next.id, (recordId) =>
          changeRow(productId, { metadata: { ...next, id: recordId } }),
        )
        .finally(() => {
          inFlight.current -= 1;
        });
    });
  };
  const answers = useGeneratedAnswers(kind.market, productId, (answer) =>
    change(textsOfAnswer(kind, answer)),
  );
  const edit = (patch: Record<string, string>) => {
    answers.changed();
    change(patch);
  };

  const setListed = (on: boolean) => {
    setListedState(on);
    invokeNamed(kind.commands.toggle, { product_id: productId, [kind.toggleKey]: on }).then(
      () => changeRow(productId, { flags: { [kind.flag]: on } }),
      loggedAs(kind.commands.toggle),
    );
  };

  return (
    <MetadataContext.Provider value={{ kind, row, texts, edit, answers, listed, setListed }}>
      {children}
    </MetadataContext.Provider>
  );
}

function TextField(props: {
  label: string;
  field: string;
  placeholder: string;
  rows?: number;
  readOnlyChange?: boolean;
}) {
  const { texts, edit } = useCard();
  const value = String(texts[props.field] ?? "");
  const id = `${props.field}-${useCard().row.id}`;
  const onChange = (text: string) => {
    if (!props.readOnlyChange) edit({ [props.field]: text });
  };
  return (
    <div className="field">
      <label htmlFor={id}>{props.label}</label>
      {props.rows ? (
        <textarea
          id={id}
          rows={props.rows}
          placeholder={props.placeholder}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      ) : (
        <input
          id={id}
          placeholder={props.placeholder}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
    </div>
  );
}

function ListedBox({ fixedLabel }: { fixedLabel?: string }) {
  const { listed, setListed, row } = useCard();
  return (
    <label className="checkbox" htmlFor={`listed-${row.id}`}>
      <input
        id={`listed-${row.id}`}
        type="checkbox"
        checked={listed}
        onChange={(e) => setListed(e.target.checked)}
      />
      {fixedLabel ?? (listed ? T.listed : T.notListed)}
    </label>
  );
}

function AiButton() {
  const { kind, row, answers } = useCard();
  const [busy, run] = useBusyAttempt();
  const generate = async () => {
    const ticket = answers.request();
    const answer = await run(kind.commands.generate, () =>
      invokeNamed(kind.commands.generate, {
        product_id: row.id,
        ai_prompt_id: kind.promptId,
        additional_info: "",
      }),
    );
    if (!answer.ok) return;
    const texts = usableGeneration(kind, answer.value);
    if (texts) answers.deliver(ticket, texts);
  };
  return (
    <>
      <IconButton
        label={T.aiCard}
        icon={Icon.sparkles}
        busy={busy}
        onClick={() => void generate()}
      />
      <HeldAnswerNotice answers={answers} />
    </>
  );
}

function length(texts: ListingTexts, field: string): number {
  return String(texts[field] ?? "").length;
}

function MerchEditor() {
  const { texts } = useCard();
  const titleLength = length(texts, "title");
  return (
    <div className="editor">
      <TextField label={T.merchTitle(titleLength)} field="title" placeholder={T.titlePlaceholder} />
      {titleLength > MERCH_TITLE_LIMIT && (
        <div className="warning" role="alert">
          {T.titleTooLong}
        </div>
      )}
      <TextField label={T.brand} field="brand" placeholder={T.brandPlaceholder} />
      <ListedBox />
      <TextField
        label={T.bullet1(length(texts, "bullet1"))}
        field="bullet1"
        placeholder={T.bullet1Placeholder}
        rows={4}
      />
      <TextField
        label={T.bullet2(length(texts, "bullet2"))}
        field="bullet2"
        placeholder={T.bullet2Placeholder}
        rows={4}
      />
      <TextField
        label={T.section}
        field="description"
        placeholder={T.sectionPlaceholder}
        rows={3}
      />
      <AiButton />
    </div>
  );
}

function TeepublicEditor() {
  return (
    <div className="editor">
      <TextField label={T.title} field="title" placeholder={T.titlePlaceholder} />
      <TextField label={T.supportTags} field="supportTags" placeholder={T.supportTagsPlaceholder} />
      <ListedBox />
      <TextField label={T.mainTags} field="mainTags" placeholder={T.mainTagsPlaceholder} />
      <TextField
        label={T.description}
        field="description"
        placeholder={T.descriptionPlaceholder}
        rows={8}
      />
      <AiButton />
    </div>
  );
}

function RedbubbleEditor() {
  return (
    <div className="editor">
      <TextField label={T.title} field="title" placeholder={T.titlePlaceholder} />
      <ListedBox />
      <TextField label={T.tags} field="tags" placeholder={T.tagsPlaceholder} />
      <TextField
        label={T.description}
        field="description"
        placeholder={T.descriptionPlaceholder}
        rows={3}
      />
      <AiButton />
    </div>
  );
}

/** Shows the stored texts; only an AI answer changes and saves them. */
function TiktokEditor() {
  const { texts } = useCard();
  return (
    <div className="editor">
      <TextField
        label={T.productName(length(texts, "title"))}
        field="title"
        placeholder={T.productNamePlaceholder}
        rows={5}
        readOnlyChange
      />
      <TextField label={T.category} field="category" placeholder={T.category} readOnlyChange />
      <TextField
        label={T.brand}
        field="brand"
        placeholder={T.tiktokBrandPlaceholder}
        readOnlyChange
      />
      <ListedBox fixedLabel={T.notListed} />
      <TextField
        label={T.descriptionGenerator}
        field="product_description_generator"
        placeholder={T.descriptionGenerator}
        rows={7}
        readOnlyChange
      />
      <AiButton />
    </div>
  );
}

const EDITORS: Record<MetadataDisplay, () => ReactNode> = {
  DISPLAY_PRODUCT_METADATA_MERCH: () => <MerchEditor />,
  DISPLAY_PRODUCT_METADATA_TEEPUBLIC: () => <TeepublicEditor />,
  DISPLAY_PRODUCT_METADATA_REDBUBBLE: () => <RedbubbleEditor />,
  DISPLAY_PRODUCT_METADATA_TIKTOKSHOP: () => <TiktokEditor />,
};

function DesignName() {
  const { row } = useCard();
  const { changeRow } = useImportProcess();
  const [name, setName] = useState(row.name);
  const title = usePendingWork(TITLE_QUIET_MS);
  useEffect(() => {
    if (!title.isPending()) setName(row.name);
  }, [row.name, title]);
  const productId = row.id;
  return (
    <div className="field">
      <label htmlFor={`design-name-${productId}`}>{T.designName}</label>
      <input
        id={`design-name-${productId}`}
        value={name}
        onChange={(e) => {
          const text = e.target.value;
          setName(text);
          title.schedule(() => {
            changeRow(productId, { name: text });
            invoke("update_product_title", { product_id: productId, new_title: text }).catch(
              unsavedAs("update_product_title"),
            );
          });
        }}
      />
    </div>
  );
}

function CardImages({
  images,
  color,
  onSize,
  onShown,
}: {
  images: ProductImage[] | undefined;
  color: string;
  onSize: (w: number, h: number) => void;
  onShown: (path: string) => void;
}) {
  const { row } = useCard();
  const [selected, setSelected] = useState(0);
  // Mockups made again are written over the same paths, and come back as a new list.
  const reading = useFileReading(images);
  const background = backgroundFor(color);
  if (!images) {
    return (
      <Link to={`/products/${row.id}`} className="card-design" style={{ background }}>
        <img
          src={convertFileSrc(row.link, reading, DESIGN_HEIGHT)}
          alt={row.name}
          onLoad={(e) => void sourceSize(e.currentTarget).then(([w, h]) => onSize(w, h))}
        />
      </Link>
    );
  }
  const paths = images.length > 0 ? images.map((i) => i.url) : [row.link];
  const index = Math.min(selected, paths.length - 1);
  const show = (i: number) => {
    const next = (i + paths.length) % paths.length;
    setSelected(next);
    onShown(paths[next] ?? "");
  };
  return (
    <div className="carousel">
      <div className="carousel-frame" style={{ background }}>
        <Button
          variant="plain"
          className="carousel-arrow"
          aria-label={T.previousImage}
          onClick={() => show(index - 1)}
        >
          {Icon.chevronLeft}
        </Button>
        <img
          src={convertFileSrc(paths[index] ?? "", reading, DESIGN_HEIGHT)}
          alt={row.name}
          onLoad={(e) => void sourceSize(e.currentTarget).then(([w, h]) => onSize(w, h))}
        />
        <Button
          variant="plain"
          className="carousel-arrow"
          aria-label={T.nextImage}
          onClick={() => show(index + 1)}
        >
          {Icon.chevronRight}
        </Button>
      </div>
      <div className="thumbnails">
        {paths.slice(0, THUMBNAILS).map((p, i) => (
          <Button key={`${p}-${i}`} variant="plain" className="thumbnail" onClick={() => show(i)}>
            <img src={convertFileSrc(p, reading, THUMBNAIL_HEIGHT)} alt="" height={40} />
          </Button>
        ))}
        {paths.length > THUMBNAILS && (
          <span className="thumbnail-more">+{paths.length - THUMBNAILS}</span>
        )}
      </div>
    </div>
  );
}

function CardTools({
  color,
  setColor,
  onImages,
}: {
  color: string | null;
  setColor: (c: string) => void;
  onImages: (i: ProductImage[]) => void;
}) {
  const { row } = useCard();
  const { importProcessId, state } = useImportProcess();
  const [mockupOpen, setMockupOpen] = useState(false);
  const [mockupBusy, runMockup] = useBusyAttempt();
  const [watermarkBusy, runWatermark] = useBusyAttempt();
  const [removed, setRemoved] = useState(false);
  const folder = state.importProcess;

  const createMockup = async (choice: MockupChoice) => {
    setMockupOpen(false);
    toast({ title: T.mockupStarted, duration: 4000 });
    const readImages = () =>
      invoke("get_product_images", { product_id: row.id }).then(
        (list) => (Array.isArray(list) ? list : []),
        (error: unknown) => {
          logFailure("get_product_images", error);
          return null;
        },
      );
    // The command answers null whether or not a mockup was made: the product's images tell.
    const before = await readImages();
    const ran = await runMockup(
      "create_product_mockup",
      () =>
        invoke("create_product_mockup", {
          product_id: row.id,
          mockup_id: choice.mockupId,
          output_path: choice.folder,
          mockup_group_name: choice.group,
        }),
      { title: T.mockupFailed, what: T.mockupFailedWhat },
    );
    const after = await readImages();
    if (after !== null) onImages(after);
    if (!ran.ok) return;
    const known = new Set((before ?? []).map((image) => image.id));
    const made = (after ?? []).some((image) => !known.has(image.id) && image.url !== row.link);
    if (made) toast({ title: T.mockupDone });
    else toast({ title: T.mockupFailed, description: T.mockupNotCreated });
  };

  const removeWatermark = () =>
    runWatermark("remove_watermark_for_product", () =>
      invoke("remove_watermark_for_product", { product_id: row.id }),
    );

  const removeFromFolder = async () => {
    const removal = await attempt("delete_product_import_process", () =>
      invoke("delete_product_import_process", {
        import_process_id: importProcessId,
        product_id: row.id,
      }),
    );
    if (!removal.ok) return;
    setRemoved(true);
    toast({
      title: `${T.removedFromFolder}${row.name}${T.removedSuffix}`,
      description: T.removedDescription,
    });
  };

  return (
    <div className="card-tools">
      {color && (
        <ColorPicker
          color={color}
          onChange={(c) => {
            setColor(c);
            invoke("update_products_design_color", {
              product_ids: [row.id],
              design_color: c,
            }).catch(unsavedAs("update_products_design_color"));
          }}
        />
      )}
      <IconButton
        label={T.mockupTooltip}
        icon={Icon.shirt}
        busy={mockupBusy}
        onClick={() => setMockupOpen(true)}
      />
      <IconButton
        label={T.watermarkTooltip}
        icon={Icon.eraser}
        busy={watermarkBusy}
        onClick={() => void removeWatermark()}
      />
      <Button
        variant="icon"
        className="danger"
        aria-label={T.removedFromFolder.trim()}
        disabled={removed}
        onClick={() => void removeFromFolder()}
      >
        {removed ? Icon.check : Icon.trash}
      </Button>
      <MockupDialog
        open={mockupOpen}
        onOpenChange={setMockupOpen}
        running={mockupBusy}
        initial={{
          group: folder.mockup_group_name,
          mockupId: folder.mockup_id,
          folder: folder.mockup_output_folder,
        }}
        onCreate={(c) => void createMockup(c)}
      />
    </div>
  );
}

function MetadataCard({ display }: { display: MetadataDisplay }) {
  const { row } = useCard();
  const [color, setColor] = useState(row.designColor);
  const [size, setSize] = useState<[number, number]>([0, 0]);
  const [images, setImages] = useState(row.images);
  const [shown, setShown] = useState(row.link);
  useEffect(() => setImages(row.images), [row.images]);
  const shownPath =
    images && images.length > 0
      ? shown === row.link
        ? (images[0]?.url ?? row.link)
        : shown
      : row.link;
  return (
    <div className="metadata-card" data-product-id={row.id}>
      <div className="card-design-side">
        <DesignName />
        <CardTools color={color} setColor={setColor} onImages={setImages} />
        <CardImages
          images={images}
          color={color ?? ""}
          onSize={(w, h) => setSize([w, h])}
          onShown={setShown}
        />
        <div className="card-caption">
          {Icon.file}
          <span>{wordsKeptWhole(`${shownPath} (${size[0]}x${size[1]}) `)}</span>
        </div>
      </div>
      <div className="card-editor">{EDITORS[display]()}</div>
    </div>
  );
}

/** One headerless column of row cards, 25 a page, paged by the address query "page". */
export function MetadataView({ display }: { display: MetadataDisplay }) {
  const { state } = useImportProcess();
  const [page, setPage] = usePageParam();
  const kind = LISTING_KINDS[display];
  const columns = useMemo<DataColumn<MetadataRow>[]>(
    () => [
      {
        id: "card",
        cell: (row) => (
          <MetadataProvider kind={kind} row={row}>
            <MetadataCard display={display} />
          </MetadataProvider>
        ),
      },
    ],
    [kind, display],
  );
  return (
    <div className="metadata-view" data-display={display}>
      <DataTable
        columns={columns}
        rows={state.productMetadata}
        pageIndex={page}
        onPageChange={setPage}
        getRowId={(row) => String(row.id)}
      />
    </div>
  );
}
