import { useEffect, useState } from "react";
import { useNavigate, useParams } from "react-router";
import { convertFileSrc } from "../../platform";
import { useFileReading } from "../../state/fileReading";
import { backgroundFor } from "../../listings/backgroundRule";
import { Screen } from "../../widgets/Screen";
import { MarketTab, MERCH_TAB, REDBUBBLE_TAB, TEEPUBLIC_TAB } from "./MarketTabs";
import { ProductDetailProvider, useProductDetail } from "./ProductDetailContext";
import { productService } from "./productService";
import { ColorField, DESIGN_PREVIEW_HEIGHT, Field } from "./tabParts";
import { productsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { unsavedAs } from "../../state/failures";
import { useCommand } from "../../state/useCommand";

type Section = "market" | "info";
type Market = "merch" | "teepublic" | "redbubble";

const MARKETS: { key: Market; label: string }[] = [
  { key: "merch", label: T.tabMerch },
  { key: "teepublic", label: T.tabTeePublic },
  { key: "redbubble", label: T.tabRedBubble },
];

function UploadedFlag({ label, value }: { label: string; value: boolean | null | undefined }) {
  return (
    <label className="checkbox">
      <input type="checkbox" checked={value === true} readOnly disabled />
      {label} <span>{value === true ? T.uploaded : T.notUploaded}</span>
    </label>
  );
}

function InfoSection() {
  const { id, productDetail, setProductDetail, title, setTitle, description, setDescription } =
    useProductDetail();
  const color = productDetail?.design_color ?? "";
  const reading = useFileReading(productDetail?.link);
  return (
    <div className="info-section">
      <Field id="info-title" label={T.infoTitle}>
        <input
          id="info-title"
          placeholder={T.infoTitlePlaceholder}
          value={title}
          onChange={(e) => {
            setTitle(e.target.value);
            productService.updateTitle(id, e.target.value).catch(unsavedAs("update_products"));
          }}
        />
      </Field>
      <Field id="info-description" label={T.infoDescription}>
        <textarea
          id="info-description"
          rows={6}
          placeholder={T.infoDescriptionPlaceholder}
          value={description}
          onChange={(e) => setDescription(e.target.value)}
        />
      </Field>
      {color !== "" && (
        <>
          <div className="field">
            <span className="field-label">{T.design}</span>
            <div className="design-preview" style={{ background: backgroundFor(color) }}>
              {productDetail?.link ? (
                <img
                  src={convertFileSrc(productDetail.link, reading, DESIGN_PREVIEW_HEIGHT)}
                  alt=""
                />
              ) : null}
            </div>
          </div>
          <ColorField
            label={T.designColor}
            color={color}
            disabled={false}
            onChange={(chosen) => {
              setProductDetail((p) => (p ? { ...p, design_color: chosen } : p));
              productService
                .updateDesignColor(id, chosen)
                .catch(unsavedAs("update_products_design_color"));
            }}
          />
        </>
      )}
      <UploadedFlag label={T.flagTeepublic} value={productDetail?.teepublic_uploaded} />
      <UploadedFlag label={T.flagMerch} value={productDetail?.merch_uploaded} />
      <UploadedFlag label={T.flagRedbubble} value={productDetail?.redbubble_uploaded} />
    </div>
  );
}

function MarketSection() {
  const [market, setMarket] = useState<Market>("merch");
  return (
    <div className="market-section">
      <div className="tabs" role="tablist">
        {MARKETS.map((m) => (
          <Button
            key={m.key}
            role="tab"
            variant="plain"
            className="tab"
            aria-selected={market === m.key}
            onClick={() => setMarket(m.key)}
          >
            {m.label}
          </Button>
        ))}
      </div>
      {/* Each tab is built afresh when shown, so it reads its row again. */}
      {market === "merch" && <MarketTab key="merch" tab={MERCH_TAB} />}
      {market === "teepublic" && <MarketTab key="teepublic" tab={TEEPUBLIC_TAB} />}
      {market === "redbubble" && <MarketTab key="redbubble" tab={REDBUBBLE_TAB} />}
    </div>
  );
}

function ProductDetail() {
  const navigate = useNavigate();
  const { id, setProductDetail, title, setTitle, setDescription } = useProductDetail();
  const [section, setSection] = useState<Section>("market");

  const { data: product } = useCommand("get_product", { product_id: id }, [id]);
  useEffect(() => {
    if (!product) return;
    setProductDetail(product);
    setTitle(product.title ?? "");
    setDescription(product.description ?? "");
  }, [product, setProductDetail, setTitle, setDescription]);

  return (
    <Screen name="product-detail">
      <div className="screen-bar">
        <Button onClick={() => void navigate(-1)}>{T.back}</Button>
        <h1 className="screen-heading product-heading">{title}</h1>
      </div>
      <div className="product-detail">
        <nav className="side-menu">
          <Button
            variant="plain"
            className="side-entry"
            aria-current={section === "market"}
            onClick={() => setSection("market")}
          >
            {T.menuMarket}
          </Button>
          <Button
            variant="plain"
            className="side-entry"
            aria-current={section === "info"}
            onClick={() => setSection("info")}
          >
            {T.menuInfo}
          </Button>
        </nav>
        {section === "market" ? <MarketSection /> : <InfoSection />}
      </div>
    </Screen>
  );
}

export function ProductDetailScreen() {
  const { id } = useParams();
  const productId = parseInt(id ?? "", 10);
  const key = Number.isNaN(productId) ? 0 : productId;
  return (
    <ProductDetailProvider key={key} id={key}>
      <ProductDetail />
    </ProductDetailProvider>
  );
}
