import { useState } from "react";
import { StoreKey } from "../../platform/storeKeys";
import type { PromptTexts } from "../../listings/AIPromptContext";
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
} from "../../listings/listings";
import { loggedAs } from "../../state/failures";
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

const MERCH: MarketTabConfig = {
  schema: LISTINGS.merch,
  label: "merch metadata",
  quietMs: 200,
  promptKey: StoreKey.merchAiPromptDefaultId,
};
const TEEPUBLIC: MarketTabConfig = {
  schema: LISTINGS.teepublic,
  label: "teepublic metadata",
  quietMs: 100,
  promptKey: StoreKey.teePublicAiPromptDefaultId,
  separators: { mainTags: ", ", supportTags: ", " },
};
const REDBUBBLE: MarketTabConfig = {
  schema: LISTINGS.redbubble,
  label: "redbubble metadata",
  quietMs: 500,
  promptKey: StoreKey.redbubbleAiPromptDefaultId,
};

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

type MerchFields = {
  title: string;
  bullet1: string;
  bullet2: string;
  description: string;
  brand: string;
  color: string;
  width: string;
  height: string;
};

export function MerchTab() {
  const { id, productDetail } = useProductDetail();
  const [f, setF] = useState<MerchFields>({
    title: "",
    bullet1: "",
    bullet2: "",
    description: "",
    brand: "",
    color: "",
    width: "",
    height: "",
  });
  const [uploadOpen, setUploadOpen] = useState(false);
  const tab = useMarketTab(MERCH, id, (row: MetadataRow) =>
    setF({
      ...(recordTexts(MERCH.schema, row, textOf) as Omit<
        MerchFields,
        "color" | "width" | "height"
      >),
      color: textOf(row.color),
      width: textOf(row.design_width),
      height: textOf(row.design_height),
    }),
  );

  const change = (patch: Partial<MerchFields>) => {
    const next = { ...f, ...patch };
    setF(next);
    tab.schedule({
      product_id: id,
      ...listingSaveArgs(MERCH.schema, next),
      color: next.color,
      design_width: integerOf(next.width),
      design_height: integerOf(next.height),
    });
  };
  const apply = (data: PromptTexts) => {
    const next = appliedTexts(MERCH, f, data);
    if (next === null) return;
    setF(next);
    tab.saveNow({
      product_id: id,
      ...textArgs(MERCH.schema, next),
      color: productDetail?.design_color ?? "",
    });
  };
  const shownColor = f.color || productDetail?.design_color || "";
  const locked = !tab.ready;
  const input = (key: keyof MerchFields, label: string, placeholder: string, rows?: number) => (
    <TextField
      id={`merch-${key}`}
      label={label}
      placeholder={placeholder}
      value={f[key]}
      disabled={locked}
      rows={rows}
      onChange={(value) => change({ [key]: value })}
    />
  );

  return (
    <div className="market-tab" data-tab="merch">
      <div className="market-fields">
        <TextField
          id="merch-title"
          label={T.merchTitleLabel(f.title.length)}
          placeholder={T.titlePlaceholder}
          value={f.title}
          disabled={locked}
          onChange={(title) => change({ title })}
          note={
            f.title.length > MERCH_TITLE_LIMIT ? (
              <p className="field-warning">{T.merchTitleTooLong}</p>
            ) : null
          }
        />
        {input("brand", T.brand, T.brandPlaceholder)}
        {input("bullet1", T.bullet1, T.bullet1Placeholder)}
        {input("bullet2", T.bullet2, T.bullet2Placeholder)}
        {input("description", T.section, T.sectionPlaceholder, 6)}
        <div className="market-actions">
          <UploadButton
            uploading={tab.uploading}
            disabled={f.title === ""}
            onClick={() => setUploadOpen(true)}
          />
          <GenerateButtons
            generating={tab.generating}
            disabled={locked}
            onGenerate={async () => {
              const data = await tab.generate();
              if (data === null) return;
              if (tab.autoSaveOn) apply(data);
              else void tab.openDialog(data);
            }}
            onChoosePrompt={() => void tab.openDialog()}
          />
        </div>
      </div>
      {shownColor !== "" && (
        <div className="market-design">
          <DesignPreview link={productDetail?.link} color={shownColor} />
          <ColorField
            label={T.dominantColour}
            color={shownColor}
            disabled={locked}
            onChange={(color) => {
              change({ color });
              S.updateDesignColor(id, color).catch(loggedAs("update_products_design_color"));
            }}
          />
        </div>
      )}
      <UploadDialog
        open={uploadOpen}
        title={T.uploadProduct}
        withTemplate
        onClose={() => setUploadOpen(false)}
        onUpload={(profileId, templateId) => {
          const link = productDetail?.link;
          if (!link) return;
          void tab.upload({
            antidetect_profile_id_value: profileId,
            product_id_value: id,
            design_url: link,
            merch_upload_setting_id: templateId,
            bg_color: backgroundClass(f.color),
          });
        }}
      />
      <AiDialog
        platform="MERCH"
        state={tab.dialogState}
        onClose={tab.closeDialog}
        onApply={apply}
      />
    </div>
  );
}

type TeePublicFields = {
  title: string;
  description: string;
  mainTags: string;
  supportTags: string;
  color: string;
};

export function TeePublicTab() {
  const { id, productDetail } = useProductDetail();
  const [f, setF] = useState<TeePublicFields>({
    title: "",
    description: "",
    mainTags: "",
    supportTags: "",
    color: "",
  });
  const [uploadOpen, setUploadOpen] = useState(false);
  const tab = useMarketTab(TEEPUBLIC, id, (row: MetadataRow) =>
    setF({
      ...(recordTexts(TEEPUBLIC.schema, row, textOf) as Omit<TeePublicFields, "color">),
      color: textOf(row.color),
    }),
  );

  const change = (patch: Partial<TeePublicFields>) => {
    const v = { ...f, ...patch };
    setF(v);
    tab.schedule({ product_id: id, ...listingSaveArgs(TEEPUBLIC.schema, v), color: v.color });
  };
  const apply = (data: PromptTexts) => {
    const v = appliedTexts(TEEPUBLIC, f, data);
    if (v === null) return;
    setF(v);
    tab.saveNow({ product_id: id, ...textArgs(TEEPUBLIC.schema, v) });
  };
  const shownColor = f.color || productDetail?.design_color || "";
  const locked = !tab.ready;
  const input = (key: keyof TeePublicFields, label: string, placeholder: string, rows?: number) => (
    <TextField
      id={`teepublic-${key}`}
      label={label}
      placeholder={placeholder}
      value={f[key]}
      disabled={locked}
      rows={rows}
      onChange={(value) => change({ [key]: value })}
    />
  );

  return (
    <div className="market-tab" data-tab="teepublic">
      <div className="market-fields">
        {input("title", T.title, T.titlePlaceholder)}
        {input("description", T.description, T.descriptionPlaceholder, 6)}
        {input("mainTags", T.mainTags, T.mainTagsPlaceholder)}
        {input("supportTags", T.supportTags, T.supportTagsPlaceholder)}
        <div className="market-actions">
          <UploadButton
            uploading={tab.uploading}
            disabled={f.title === "" || f.supportTags === ""}
            onClick={() => setUploadOpen(true)}
          />
          <GenerateButtons
            generating={tab.generating}
            disabled={locked}
            onGenerate={async () => {
              const data = await tab.generate();
              if (data !== null) apply(data);
            }}
            onChoosePrompt={() => void tab.openDialog()}
          />
        </div>
      </div>
      <div className="market-design">
        <DesignPreview link={productDetail?.link} color={shownColor} />
        <ColorField
          label={T.color}
          color={shownColor}
          disabled={locked}
          onChange={(color) => change({ color })}
        />
      </div>
      <UploadDialog
        open={uploadOpen}
        title={T.chooseProfileDialog}
        withTemplate={false}
        onClose={() => setUploadOpen(false)}
        onUpload={(profileId) =>
          void tab.upload({
            antidetect_profile_id_value: profileId,
            product_id_value: id,
            design_url: productDetail?.link,
            bg_color: backgroundClass(f.color),
          })
        }
      />
      <AiDialog
        platform="TEEPUBLIC"
        state={tab.dialogState}
        onClose={tab.closeDialog}
        onApply={apply}
      />
    </div>
  );
}

type RedbubbleFields = {
  title: string;
  tags: string;
  description: string;
  width: string;
  height: string;
};

export function RedbubbleTab() {
  const { id, productDetail } = useProductDetail();
  const [f, setF] = useState<RedbubbleFields>({
    title: "",
    tags: "",
    description: "",
    width: "",
    height: "",
  });
  // Only the preview uses this colour; it is neither loaded nor saved.
  const [color, setColor] = useState("");
  const [uploadOpen, setUploadOpen] = useState(false);
  const tab = useMarketTab(REDBUBBLE, id, (row: MetadataRow) =>
    setF((v) => ({
      ...v,
      ...recordTexts(REDBUBBLE.schema, row, textOf),
    })),
  );

  const change = (patch: Partial<RedbubbleFields>) => {
    const v = { ...f, ...patch };
    setF(v);
    tab.schedule({
      product_id: id,
      ...listingSaveArgs(REDBUBBLE.schema, v),
      width: integerOf(v.width),
      height: integerOf(v.height),
    });
  };
  const apply = (data: PromptTexts) => {
    const v = appliedTexts(REDBUBBLE, f, data);
    if (v === null) return;
    setF(v);
    tab.saveNow({ product_id: id, ...textArgs(REDBUBBLE.schema, v) });
  };
  const locked = !tab.ready;
  const input = (key: keyof RedbubbleFields, label: string, placeholder: string, rows?: number) => (
    <TextField
      id={`redbubble-${key}`}
      label={label}
      placeholder={placeholder}
      value={f[key]}
      disabled={locked}
      rows={rows}
      onChange={(value) => change({ [key]: value })}
    />
  );

  return (
    <div className="market-tab" data-tab="redbubble">
      <div className="market-fields">
        {input("title", T.title, T.titlePlaceholder)}
        {input("description", T.description, T.descriptionPlaceholder, 6)}
        {input("tags", T.tags, T.tagsPlaceholder)}
        <div className="market-actions">
          <UploadButton
            uploading={tab.uploading}
            disabled={f.title === "" || f.tags === ""}
            onClick={() => setUploadOpen(true)}
          />
          <GenerateButtons
            generating={tab.generating}
            disabled={locked}
            onGenerate={async () => {
              const data = await tab.generate();
              if (data === null) return;
              if (tab.autoSaveOn) apply(data);
              else void tab.openDialog(data);
            }}
            onChoosePrompt={async () => {
              const data = await tab.generate();
              void tab.openDialog(data ?? tab.lastGenerated);
            }}
          />
        </div>
      </div>
      <div className="market-design">
        <DesignPreview link={productDetail?.link} color={color} />
        <ColorField label={T.color} color={color} disabled={false} onChange={setColor} />
      </div>
      <UploadDialog
        open={uploadOpen}
        title={T.chooseProfileDialog}
        withTemplate={false}
        onClose={() => setUploadOpen(false)}
        onUpload={(profileId) =>
          void tab.upload({
            antidetect_profile_id_value: profileId,
            product_id_value: id,
            design_url: productDetail?.link,
          })
        }
      />
      <AiDialog
        platform="REDBUBBLE"
        state={tab.dialogState}
        onClose={tab.closeDialog}
        onApply={apply}
      />
    </div>
  );
}
