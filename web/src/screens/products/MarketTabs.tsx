import { useState } from "react";
import { StoreKey } from "../../platform/storeKeys";
import type { PromtData } from "../../widgets/AIPromptContext";
import { backgroundClass } from "../../widgets/backgroundRule";
import { MerchTemplatePicker } from "../../widgets/MerchTemplatePicker";
import { Modal } from "../../widgets/Modal";
import { ProfilePicker } from "../../widgets/ProfilePicker";
import { useProductDetail } from "./ProductDetailContext";
import { productService as S, type MetadataRow } from "./productService";
import { AiDialog, ColorField, DesignPreview, GenerateButtons, TextField, UploadButton } from "./tabParts";
import { productsTexts as T } from "./texts";
import { filledOr, holdsAnyText, integerOf, textOf, useMarketTab, type MarketTabConfig } from "./useMarketTab";
import { Button } from "../../widgets/Button";

const MERCH: MarketTabConfig = {
  label: "merch metadata", quietMs: 200, promptKey: StoreKey.merchAiPromptDefaultId, fallbackPromptId: 1,
  ops: { create: S.createMetadataMerch, update: S.updateMetadataMerch },
};
const TEEPUBLIC: MarketTabConfig = {
  label: "teepublic metadata", quietMs: 100, promptKey: StoreKey.teePublicAiPromptDefaultId, fallbackPromptId: 2,
  ops: { create: S.createMetadataTeePublic, update: S.updateMetadataTeePublic },
};
const REDBUBBLE: MarketTabConfig = {
  label: "redbubble metadata", quietMs: 500, promptKey: StoreKey.redbubbleAiPromptDefaultId, fallbackPromptId: 3,
  ops: { create: S.createMetadataRedbubble, update: S.updateMetadataRedbubble },
};

/** Picks a profile (and for Merch a template) and then sends the upload. */
function UploadDialog({ open, title, withTemplate, onClose, onUpload }: {
  open: boolean; title: string; withTemplate: boolean; onClose: () => void;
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
        <Button variant="primary" disabled={profileId === "" || (withTemplate && !templateId)}
          onClick={() => {
            onClose();
            onUpload(profileId, templateId);
          }}>{T.uploadProduct}</Button>
      </div>
    </Modal>
  );
}

interface MerchFields {
  title: string; bullet1: string; bullet2: string; description: string; brand: string; color: string;
  width: string; height: string;
}

export function MerchTab() {
  const { id, productDetail } = useProductDetail();
  const [f, setF] = useState<MerchFields>({
    title: "", bullet1: "", bullet2: "", description: "", brand: "", color: "", width: "", height: "",
  });
  const [uploadOpen, setUploadOpen] = useState(false);
  const tab = useMarketTab(MERCH, id, S.getMetadataMerchV1(id), (row: MetadataRow) => setF({
    title: textOf(row.title), bullet1: textOf(row.bullet1), bullet2: textOf(row.bullet2),
    description: textOf(row.description), brand: textOf(row.brand), color: textOf(row.color),
    width: textOf(row.design_width), height: textOf(row.design_height),
  }));

  const saveArgs = (v: MerchFields) => ({
    product_id: id, title_value: v.title, bullet1: v.bullet1, bullet2: v.bullet2, description: v.description,
    brand: v.brand, color: v.color, design_width: integerOf(v.width), design_height: integerOf(v.height),
  });
  const change = (patch: Partial<MerchFields>) => {
    const next = { ...f, ...patch };
    setF(next);
    tab.queue.schedule(saveArgs(next));
  };
  const apply = (data: PromtData) => {
    if (!holdsAnyText(data, ["title", "bullet_1", "bullet_2", "section", "brand"])) return;
    const next = {
      ...f, title: filledOr(data.title, f.title), bullet1: filledOr(data.bullet_1, f.bullet1),
      bullet2: filledOr(data.bullet_2, f.bullet2), description: filledOr(data.section, f.description),
      brand: filledOr(data.brand, f.brand),
    };
    setF(next);
    tab.queue.saveNow({
      product_id: id, title_value: next.title, bullet1: next.bullet1, bullet2: next.bullet2,
      description: next.description, brand: next.brand, color: productDetail?.design_color ?? "",
    });
  };
  const shownColor = f.color || productDetail?.design_color || "";
  const locked = !tab.ready;
  const input = (key: keyof MerchFields, label: string, placeholder: string, rows?: number) => (
    <TextField id={`merch-${key}`} label={label} placeholder={placeholder} value={f[key]} disabled={locked} rows={rows}
      onChange={(value) => change({ [key]: value })} />
  );

  return (
    <div className="market-tab" data-tab="merch">
      <div className="market-fields">
        <TextField id="merch-title" label={T.merchTitleLabel(f.title.length)} placeholder={T.titlePlaceholder}
          value={f.title} disabled={locked} onChange={(title) => change({ title })}
          note={f.title.length > 60 ? <p className="field-warning">{T.merchTitleTooLong}</p> : null} />
        {input("brand", T.brand, T.brandPlaceholder)}
        {input("bullet1", T.bullet1, T.bullet1Placeholder)}
        {input("bullet2", T.bullet2, T.bullet2Placeholder)}
        {input("description", T.section, T.sectionPlaceholder, 6)}
        <div className="market-actions">
          <UploadButton uploading={tab.uploading} disabled={f.title === ""} onClick={() => setUploadOpen(true)} />
          <GenerateButtons generating={tab.generating} disabled={locked}
            onGenerate={async () => {
              const data = await tab.generate(S.genMetadataMerch);
              if (data === null) return;
              if (tab.autoSaveOn) apply(data);
              else void tab.openDialog(data);
            }}
            onChoosePrompt={() => void tab.openDialog()} />
        </div>
      </div>
      {shownColor !== "" && (
        <div className="market-design">
          <DesignPreview link={productDetail?.link} color={shownColor} />
          <ColorField label={T.dominantColour} color={shownColor} disabled={locked} onChange={(color) => {
            change({ color });
            S.updateDesignColor(id, color).catch((error: unknown) => console.error("update_products_design_color", error));
          }} />
        </div>
      )}
      <UploadDialog open={uploadOpen} title={T.uploadProduct} withTemplate onClose={() => setUploadOpen(false)}
        onUpload={(profileId, templateId) => {
          const link = productDetail?.link;
          if (!link) return;
          void tab.upload(() => S.uploadMerch({
            antidetect_profile_id_value: profileId, product_id_value: id, design_url: link,
            merch_upload_setting_id: templateId, bg_color: backgroundClass(f.color),
          }));
        }} />
      <AiDialog platform="MERCH" state={tab.dialogState} onClose={tab.closeDialog} onApply={apply} />
    </div>
  );
}

interface TeePublicFields {
  title: string; description: string; mainTags: string; supportTags: string; color: string;
}

export function TeePublicTab() {
  const { id, productDetail } = useProductDetail();
  const [f, setF] = useState<TeePublicFields>({ title: "", description: "", mainTags: "", supportTags: "", color: "" });
  const [uploadOpen, setUploadOpen] = useState(false);
  const tab = useMarketTab(TEEPUBLIC, id, S.getMetadataTeePublicV1(id), (row: MetadataRow) => setF({
    title: textOf(row.title), description: textOf(row.description), mainTags: textOf(row.main_tag),
    supportTags: textOf(row.supporting_tags), color: textOf(row.color),
  }));

  const change = (patch: Partial<TeePublicFields>) => {
    const v = { ...f, ...patch };
    setF(v);
    tab.queue.schedule({
      product_id: id, title: v.title, description: v.description, main_tag: v.mainTags,
      supporting_tags: v.supportTags, print_on_front: false, width: 0, height: 0, color: v.color,
    });
  };
  const apply = (data: PromtData) => {
    if (!holdsAnyText(data, ["title", "description", "main_tag", "supporting_tags"])) return;
    const v = {
      ...f, title: filledOr(data.title, f.title), description: filledOr(data.description, f.description),
      mainTags: filledOr(data.main_tag, f.mainTags, ", "), supportTags: filledOr(data.supporting_tags, f.supportTags, ", "),
    };
    setF(v);
    tab.queue.saveNow({
      product_id: id, title: v.title, main_tag: v.mainTags, supporting_tags: v.supportTags, description: v.description,
    });
  };
  const shownColor = f.color || productDetail?.design_color || "";
  const locked = !tab.ready;
  const input = (key: keyof TeePublicFields, label: string, placeholder: string, rows?: number) => (
    <TextField id={`teepublic-${key}`} label={label} placeholder={placeholder} value={f[key]} disabled={locked}
      rows={rows} onChange={(value) => change({ [key]: value })} />
  );

  return (
    <div className="market-tab" data-tab="teepublic">
      <div className="market-fields">
        {input("title", T.title, T.titlePlaceholder)}
        {input("description", T.description, T.descriptionPlaceholder, 6)}
        {input("mainTags", T.mainTags, T.mainTagsPlaceholder)}
        {input("supportTags", T.supportTags, T.supportTagsPlaceholder)}
        <div className="market-actions">
          <UploadButton uploading={tab.uploading} disabled={f.title === "" || f.supportTags === ""}
            onClick={() => setUploadOpen(true)} />
          <GenerateButtons generating={tab.generating} disabled={locked}
            onGenerate={async () => {
              const data = await tab.generate(S.genMetadataTeePublic);
              if (data !== null) apply(data);
            }}
            onChoosePrompt={() => void tab.openDialog()} />
        </div>
      </div>
      <div className="market-design">
        <DesignPreview link={productDetail?.link} color={shownColor} />
        <ColorField label={T.color} color={shownColor} disabled={locked} onChange={(color) => change({ color })} />
      </div>
      <UploadDialog open={uploadOpen} title={T.chooseProfileDialog} withTemplate={false}
        onClose={() => setUploadOpen(false)}
        onUpload={(profileId) => void tab.upload(() => S.uploadTeePublic({
          antidetect_profile_id_value: profileId, product_id_value: id, design_url: productDetail?.link,
          bg_color: backgroundClass(f.color),
        }))} />
      <AiDialog platform="TEEPUBLIC" state={tab.dialogState} onClose={tab.closeDialog} onApply={apply} />
    </div>
  );
}

interface RedbubbleFields {
  title: string; tags: string; description: string; width: string; height: string;
}

export function RedbubbleTab() {
  const { id, productDetail } = useProductDetail();
  const [f, setF] = useState<RedbubbleFields>({ title: "", tags: "", description: "", width: "", height: "" });
  // Only the preview uses this colour; it is neither loaded nor saved.
  const [color, setColor] = useState("");
  const [uploadOpen, setUploadOpen] = useState(false);
  const tab = useMarketTab(REDBUBBLE, id, S.getMetadataRedbubbleV1(id), (row: MetadataRow) => setF((v) => ({
    ...v, title: textOf(row.title), tags: textOf(row.tags), description: textOf(row.description),
  })));

  const change = (patch: Partial<RedbubbleFields>) => {
    const v = { ...f, ...patch };
    setF(v);
    tab.queue.schedule({
      product_id: id, title: v.title, tags: v.tags, description: v.description,
      width: integerOf(v.width), height: integerOf(v.height),
    });
  };
  const apply = (data: PromtData) => {
    if (!holdsAnyText(data, ["title", "tags", "description"])) return;
    const v = {
      ...f, title: filledOr(data.title, f.title), tags: filledOr(data.tags, f.tags),
      description: filledOr(data.description, f.description),
    };
    setF(v);
    tab.queue.saveNow({ product_id: id, title: v.title, tags: v.tags, description: v.description });
  };
  const locked = !tab.ready;
  const input = (key: keyof RedbubbleFields, label: string, placeholder: string, rows?: number) => (
    <TextField id={`redbubble-${key}`} label={label} placeholder={placeholder} value={f[key]} disabled={locked}
      rows={rows} onChange={(value) => change({ [key]: value })} />
  );

  return (
    <div className="market-tab" data-tab="redbubble">
      <div className="market-fields">
        {input("title", T.title, T.titlePlaceholder)}
        {input("description", T.description, T.descriptionPlaceholder, 6)}
        {input("tags", T.tags, T.tagsPlaceholder)}
        <div className="market-actions">
          <UploadButton uploading={tab.uploading} disabled={f.title === "" || f.tags === ""}
            onClick={() => setUploadOpen(true)} />
          <GenerateButtons generating={tab.generating} disabled={locked}
            onGenerate={async () => {
              const data = await tab.generate(S.genMetadataRedbubble);
              if (data === null) return;
              if (tab.autoSaveOn) apply(data);
              else void tab.openDialog(data);
            }}
            onChoosePrompt={async () => {
              const data = await tab.generate(S.genMetadataRedbubble);
              void tab.openDialog(data ?? tab.lastGenerated);
            }} />
        </div>
      </div>
      <div className="market-design">
        <DesignPreview link={productDetail?.link} color={color} />
        <ColorField label={T.color} color={color} disabled={false} onChange={setColor} />
      </div>
      <UploadDialog open={uploadOpen} title={T.chooseProfileDialog} withTemplate={false}
        onClose={() => setUploadOpen(false)}
        onUpload={(profileId) => void tab.upload(() => S.uploadRedbubble({
          antidetect_profile_id_value: profileId, product_id_value: id, design_url: productDetail?.link,
        }))} />
      <AiDialog platform="REDBUBBLE" state={tab.dialogState} onClose={tab.closeDialog} onApply={apply} />
    </div>
  );
}
