import { useState, type ReactNode } from "react";
import { StoreKey } from "../../platform/storeKeys";
import type { Args } from "../../platform";
import type { PromptTexts } from "../../listings/AIPromptContext";
import type { Marketplace } from "../../widgets/AiGenerationPanel";
import { backgroundClass } from "../../listings/backgroundRule";
import { MerchTemplatePicker } from "../../widgets/MerchTemplatePicker";
import { Modal } from "../../widgets/Modal";
import { ProfilePicker } from "../../widgets/ProfilePicker";
import { useProductDetail } from "./ProductDetailContext";
import {
  LISTINGS,
  listingSaveArgs,
  MERCH_TITLE_LIMIT,
  recordTexts,
  textArgs,
  type SaveArgs,
  type SaveKey,
} from "../../listings/listings";
import { unsavedAs } from "../../state/failures";
import { productService as S, type MetadataRow } from "./productService";
import {
  AiDialog,
  ColorField,
  DesignPreview,
  GenerateButtons,
  TextField,
  UploadButton,
} from "./tabParts";
import { productsTexts as T } from "./texts";
import {
  appliedTexts,
  integerOf,
  textOf,
  useMarketTab,
  type MarketTabConfig,
} from "./useMarketTab";
import { Button } from "../../widgets/Button";
import { HeldAnswerNotice } from "../../widgets/HeldAnswerNotice";
import { useGeneratedAnswers, type GeneratedTexts } from "../../widgets/generatedAnswers";

/** Picks a profile (and for Merch a template) and then sends the upload. */
function UploadDialog({
  open,
  title,
  withTemplate,
  onClose,
  onUpload,
}: {
  open: boolean;
  title: string;
  withTemplate: boolean;
  onClose: () => void;
  onUpload: (profileId: string, templateId: number) => void;
}) {
  const [profileId, setProfileId] = useState("");
  const [templateId, setTemplateId] = useState(0);
  return (
    <Modal open={open} onOpenChange={(o) => !o && onClose()} title={title} hideTitle={withTemplate}>
      {withTemplate && (
        <div className="field">
          <span className="field-label">{T.chooseMerchSetting}</span>
          <MerchTemplatePicker onChange={setTemplateId} />
          <span className="field-label">{T.chooseProfile}</span>
        </div>
      )}
      <ProfilePicker onChange={setProfileId} />
      <div className="buttons">
        <Button
          variant="primary"
          disabled={profileId === "" || (withTemplate && !templateId)}
          onClick={() => {
            onClose();
            onUpload(profileId, templateId);
          }}
        >
          {T.uploadProduct}
        </Button>
      </div>
    </Modal>
  );
}

type TabMarket = "merch" | "teepublic" | "redbubble";
type Values = Readonly<Record<string, string>>;

/** A text box of the tab, in the order shown. */
interface TabInput {
  key: string;
  label: string | ((value: string) => string);
  placeholder: string;
  /** Makes it a text area of that many rows. */
  rows?: number;
  /** Shown under the box, from its value. */
  note?: (value: string) => ReactNode;
}

/** A value the tab keeps beside the listing's texts and sends with every change. */
interface TabExtra<M extends TabMarket> {
  key: string;
  /** The stored record's field it is read from; never read without one. */
  record?: string;
  arg: SaveKey<M>;
  /** Sent as a whole number (0 when it holds none) instead of as text. */
  integer?: boolean;
}

/** What one upload sends, or null when it cannot be sent. */
type UploadArgs = (upload: {
  id: number;
  link: string | null | undefined;
  profileId: string;
  templateId: number;
  values: Values;
}) => Args | null;

/** One marketplace's tab on the product screen, declared from its listing. */
interface MarketTabDeclaration<M extends TabMarket> {
  market: M;
  config: MarketTabConfig;
  platform: Marketplace;
  inputs: readonly TabInput[];
  extras: readonly TabExtra<M>[];
  /**
   * The design colour: kept with the listing (shown once the listing or the product has one,
   * where `whenKnown`; a change also becomes the product's, where `followsProduct`), or a
   * preview colour that is neither loaded nor saved.
   */
  colour:
    | { stored: true; label: string; whenKnown: boolean; followsProduct: boolean }
    | { stored: false; label: string };
  /** Whether a save of generated texts carries the product's design colour. */
  generatedWithColour: boolean;
  /** Texts that must hold something before the listing can be uploaded. */
  uploadNeeds: readonly string[];
  /** What a generation does: fill the tab at once, or only with auto-save on (else the dialog). */
  generated: "apply" | "applyOrReview";
  /** Whether choosing a prompt generates first and shows that generation in the dialog. */
  choosingGenerates: boolean;
  upload: { title: string; withTemplate: boolean; args: UploadArgs };
}

const declared = <M extends TabMarket>(tab: MarketTabDeclaration<M>) => tab;

export const MERCH_TAB = declared({
  market: "merch",
  config: {
    schema: LISTINGS.merch,
    label: "merch metadata",
    quietMs: 200,
    promptKey: StoreKey.merchAiPromptDefaultId,
  },
  platform: "MERCH",
  inputs: [
    {
      key: "title",
      label: (title) => T.merchTitleLabel(title.length),
      placeholder: T.titlePlaceholder,
      note: (title) =>
        title.length > MERCH_TITLE_LIMIT ? (
          <p className="field-warning">{T.merchTitleTooLong}</p>
        ) : null,
    },
    { key: "brand", label: T.brand, placeholder: T.brandPlaceholder },
    { key: "bullet1", label: T.bullet1, placeholder: T.bullet1Placeholder },
    { key: "bullet2", label: T.bullet2, placeholder: T.bullet2Placeholder },
    { key: "description", label: T.section, placeholder: T.sectionPlaceholder, rows: 6 },
  ],
  extras: [
    { key: "color", record: "color", arg: "color" },
    { key: "width", record: "design_width", arg: "design_width", integer: true },
    { key: "height", record: "design_height", arg: "design_height", integer: true },
  ],
  colour: { stored: true, label: T.dominantColour, whenKnown: true, followsProduct: true },
  generatedWithColour: true,
  uploadNeeds: ["title"],
  generated: "applyOrReview",
  choosingGenerates: false,
  upload: {
    title: T.uploadProduct,
    withTemplate: true,
    args: ({ id, link, profileId, templateId, values }) =>
      link
        ? {
            antidetect_profile_id_value: profileId,
            product_id_value: id,
            design_url: link,
            merch_upload_setting_id: templateId,
            bg_color: backgroundClass(values.color ?? ""),
          }
        : null,
  },
});

export const TEEPUBLIC_TAB = declared({
  market: "teepublic",
  config: {
    schema: LISTINGS.teepublic,
    label: "teepublic metadata",
    quietMs: 100,
    promptKey: StoreKey.teePublicAiPromptDefaultId,
    separators: { mainTags: ", ", supportTags: ", " },
  },
  platform: "TEEPUBLIC",
  inputs: [
    { key: "title", label: T.title, placeholder: T.titlePlaceholder },
    { key: "description", label: T.description, placeholder: T.descriptionPlaceholder, rows: 6 },
    { key: "mainTags", label: T.mainTags, placeholder: T.mainTagsPlaceholder },
    { key: "supportTags", label: T.supportTags, placeholder: T.supportTagsPlaceholder },
  ],
  extras: [{ key: "color", record: "color", arg: "color" }],
  colour: { stored: true, label: T.color, whenKnown: false, followsProduct: false },
  generatedWithColour: false,
  uploadNeeds: ["title", "supportTags"],
  generated: "apply",
  choosingGenerates: false,
  upload: {
    title: T.chooseProfileDialog,
    withTemplate: false,
    args: ({ id, link, profileId, values }) => ({
      antidetect_profile_id_value: profileId,
      product_id_value: id,
      design_url: link,
      bg_color: backgroundClass(values.color ?? ""),
    }),
  },
});

export const REDBUBBLE_TAB = declared({
  market: "redbubble",
  config: {
    schema: LISTINGS.redbubble,
    label: "redbubble metadata",
    quietMs: 500,
    promptKey: StoreKey.redbubbleAiPromptDefaultId,
  },
  platform: "REDBUBBLE",
  inputs: [
    { key: "title", label: T.title, placeholder: T.titlePlaceholder },
    { key: "description", label: T.description, placeholder: T.descriptionPlaceholder, rows: 6 },
    { key: "tags", label: T.tags, placeholder: T.tagsPlaceholder },
  ],
  extras: [
    { key: "width", arg: "width", integer: true },
    { key: "height", arg: "height", integer: true },
  ],
  colour: { stored: false, label: T.color },
  generatedWithColour: false,
  uploadNeeds: ["title", "tags"],
  generated: "applyOrReview",
  choosingGenerates: true,
  upload: {
    title: T.chooseProfileDialog,
    withTemplate: false,
    args: ({ id, link, profileId }) => ({
      antidetect_profile_id_value: profileId,
      product_id_value: id,
      design_url: link,
    }),
  },
});

/** Every value of the tab empty: its texts and the values it keeps beside them. */
function emptyValues<M extends TabMarket>(tab: MarketTabDeclaration<M>): Values {
  const values: Record<string, string> = {};
  for (const f of tab.config.schema.fields) values[f.key] = "";
  for (const extra of tab.extras) values[extra.key] = "";
  return values;
}

/** The kept values a stored record gives. */
function storedExtras<M extends TabMarket>(tab: MarketTabDeclaration<M>, row: MetadataRow): Values {
  const values: Record<string, string> = {};
  for (const extra of tab.extras) if (extra.record) values[extra.key] = textOf(row[extra.record]);
  return values;
}

function extraArgs<M extends TabMarket>(tab: MarketTabDeclaration<M>, values: Values): SaveArgs<M> {
  const args: SaveArgs<M> = {};
  for (const extra of tab.extras) {
    const value = values[extra.key] ?? "";
    args[extra.arg] = extra.integer ? integerOf(value) : value;
  }
  return args;
}

/** A marketplace's listing on the product screen, as its declaration describes it. */
export function MarketTab<M extends TabMarket>({
  tab: declaration,
}: {
  tab: MarketTabDeclaration<M>;
}) {
  const { config, market } = declaration;
  const { schema } = config;
  const { id, productDetail } = useProductDetail();
  const [f, setF] = useState<Values>(() => emptyValues(declaration));
  // The preview colour of a tab that keeps none: black until one is chosen, so a design is
  // first shown on the background the rule gives black (white), where a dark design shows.
  const [previewColor, setPreviewColor] = useState("#000000");
  const [uploadOpen, setUploadOpen] = useState(false);
  const tab = useMarketTab(config, id, (row: MetadataRow) =>
    setF((v) => ({
      ...v,
      ...recordTexts(schema, row, textOf),
      ...storedExtras(declaration, row),
    })),
  );

  const apply = (data: PromptTexts) => {
    const next = appliedTexts(config, f, data);
    if (next === null) return;
    setF(next);
    tab.saveNow({
      product_id: id,
      ...textArgs(schema, next),
      ...(declaration.generatedWithColour ? { color: productDetail?.design_color ?? "" } : {}),
    });
  };
  const answers = useGeneratedAnswers(schema.market, id, (answer) => apply(answer as PromptTexts));
  const change = (patch: Values) => {
    const next = { ...f, ...patch };
    setF(next);
    answers.changed();
    tab.schedule({
      product_id: id,
      ...listingSaveArgs(schema, next),
      ...extraArgs(declaration, next),
    });
  };
  // An answer that opens the dialog for the seller to confirm instead of going into the tab.
  const review = (data: GeneratedTexts) => void tab.openDialog(data as PromptTexts);
  const { colour } = declaration;
  const shownColor = colour.stored ? f.color || productDetail?.design_color || "" : previewColor;
  const locked = !tab.ready;
  const valueOf = (key: string) => f[key] ?? "";

  return (
    <div className="market-tab" data-tab={market}>
      <div className="market-fields">
        {declaration.inputs.map((input) => (
          <TextField
            key={input.key}
            id={`${market}-${input.key}`}
            label={typeof input.label === "string" ? input.label : input.label(valueOf(input.key))}
            placeholder={input.placeholder}
            value={valueOf(input.key)}
            disabled={locked}
            rows={input.rows}
            note={input.note?.(valueOf(input.key))}
            onChange={(value) => change({ [input.key]: value })}
          />
        ))}
        <div className="market-actions">
          <UploadButton
            uploading={tab.uploading}
            disabled={declaration.uploadNeeds.some((key) => valueOf(key) === "")}
            onClick={() => setUploadOpen(true)}
          />
          <GenerateButtons
            generating={tab.generating}
            disabled={locked}
            onGenerate={async () => {
              const ticket = answers.request();
              // As the seller's auto-save choice stood when asking.
              const appliesAtOnce = declaration.generated === "apply" || tab.autoSaveOn;
              const data = await tab.generate();
              if (data === null) return;
              answers.deliver(
                ticket,
                data,
                appliesAtOnce ? undefined : { take: review, forReview: true },
              );
            }}
            onChoosePrompt={async () => {
              if (!declaration.choosingGenerates) {
                void tab.openDialog();
                return;
              }
              const ticket = answers.request();
              const data = await tab.generate();
              if (data === null) void tab.openDialog(tab.lastGenerated);
              else answers.deliver(ticket, data, { take: review, forReview: true });
            }}
          />
        </div>
        {tab.ready && <HeldAnswerNotice answers={answers} />}
      </div>
      {(!colour.stored || !colour.whenKnown || shownColor !== "") && (
        <div className="market-design">
          <DesignPreview link={productDetail?.link} color={shownColor} />
          <ColorField
            label={colour.label}
            color={shownColor}
            disabled={colour.stored ? locked : false}
            onChange={(color) => {
              if (!colour.stored) {
                setPreviewColor(color);
                return;
              }
              change({ color });
              if (colour.followsProduct)
                S.updateDesignColor(id, color).catch(unsavedAs("update_products_design_color"));
            }}
          />
        </div>
      )}
      <UploadDialog
        open={uploadOpen}
        title={declaration.upload.title}
        withTemplate={declaration.upload.withTemplate}
        onClose={() => setUploadOpen(false)}
        onUpload={(profileId, templateId) => {
          const args = declaration.upload.args({
            id,
            link: productDetail?.link,
            profileId,
            templateId,
            values: f,
          });
          if (args !== null) void tab.upload(args);
        }}
      />
      <AiDialog
        platform={declaration.platform}
        state={tab.dialogState}
        onClose={tab.closeDialog}
        onApply={apply}
      />
    </div>
  );
}
