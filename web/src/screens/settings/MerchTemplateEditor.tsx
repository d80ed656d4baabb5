import { useEffect, useState } from "react";
import { swatchBackground } from "./garmentColors";
import {
  newTemplateRows,
  offersFitChoice,
  productType,
  setChecked,
  setChoice,
  setPrice,
  shownPrice,
  storedTemplateRows,
  templateSettings,
  type Choice,
  type TemplateRow,
} from "./merchTemplate";
import { useMerchSetting } from "./MerchSettingContext";
import { settingsService } from "./settingsService";
import { settingsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { onEnter } from "../../widgets/enterKey";
import { loggedAs } from "../../state/failures";

interface RowProps {
  row: TemplateRow;
  /** Changes are applied to the row as it is then, so quick clicks do not undo each other. */
  onChange: (change: (row: TemplateRow) => TemplateRow) => void;
}

function ColorSwatches({
  row,
  choice,
  title,
  onChange,
}: RowProps & { choice: Choice; title: string }) {
  const chosen = row.design.dimension[choice];
  return (
    <div className="merch-choice" role="group" aria-label={title}>
      <div className="merch-choice-title">{title}</div>
      <div className="garment-swatches">
        {productType(row.key)?.colors.map((color) => (
          <input
            key={color}
            type="checkbox"
            className="garment-swatch"
            aria-label={color}
            title={color}
            style={{ background: swatchBackground(color) }}
            checked={chosen.includes(color)}
            onChange={(e) => onChange((r) => setChoice(r, choice, color, e.target.checked))}
          />
        ))}
      </div>
    </div>
  );
}

function FitChoice({ row, onChange }: RowProps) {
  const type = productType(row.key);
  if (!type || !offersFitChoice(type)) return null;
  return (
    <div className="merch-choice" role="group" aria-label={T.chooseFits}>
      <div className="merch-choice-title">{T.chooseFits}</div>
      <div className="fit-choices">
        {type.fits.map((fit) => (
          <label key={fit} className="check-label">
            <input
              type="checkbox"
              checked={row.design.dimension.fit.includes(fit)}
              onChange={(e) => onChange((r) => setChoice(r, "fit", fit, e.target.checked))}
            />
            {fit}
          </label>
        ))}
      </div>
    </div>
  );
}

function ProductTypeRow({ row, onChange }: RowProps) {
  const priceId = `merch-price-${row.key}`;
  return (
    <div className="merch-type" role="group" aria-label={row.name} data-product-type={row.key}>
      <label className="check-label merch-type-name">
        <input
          type="checkbox"
          checked={row.checked}
          onChange={(e) => onChange((r) => setChecked(r, e.target.checked))}
        />
        {row.name}
      </label>
      {row.checked && (
        <div className="merch-type-panel">
          <FitChoice row={row} onChange={onChange} />
          <ColorSwatches
            row={row}
            onChange={onChange}
            choice="lightColor"
            title={T.lightDesignColors}
          />
          <ColorSwatches
            row={row}
            onChange={onChange}
            choice="darkColor"
            title={T.darkDesignColors}
          />
          <div className="field merch-price">
            <label htmlFor={priceId}>{T.priceLabel}</label>
            <input
              id={priceId}
              placeholder={T.pricePlaceholder}
              value={shownPrice(row)}
              onChange={(e) => onChange((r) => setPrice(r, e.target.value))}
            />
          </div>
        </div>
      )}
    </div>
  );
}

export function MerchTemplateEditor() {
  const { id, showList, trackSave } = useMerchSetting();
  const [name, setName] = useState("");
  const [storedName, setStoredName] = useState("");
  const [rows, setRows] = useState<TemplateRow[]>(() => (id === 0 ? newTemplateRows() : []));

  useEffect(() => {
    if (id === 0) return;
    let current = true;
    settingsService.getMerchSetting(id).then((template) => {
      if (!current || !template) return;
      setName(template.name);
      setStoredName(template.name);
      setRows(storedTemplateRows(template.dark_design_setting, template.light_design_setting));
    }, loggedAs("get_merch_upload_setting"));
    return () => {
      current = false;
    };
  }, [id]);

  const changeRow = (key: string) => (change: (row: TemplateRow) => TemplateRow) =>
    setRows((all) => all.map((r) => (r.key === key ? change(r) : r)));

  const save = () => {
    const fields = { name, ...templateSettings(rows) };
    const saving =
      id === 0
        ? settingsService.createMerchSetting(fields)
        : settingsService.updateMerchSetting(id, fields);
    saving.then(
      (answer) => console.info("merch upload template saved", answer?.id),
      loggedAs(id === 0 ? "create_merch_upload_setting" : "update_merch_upload_setting"),
    );
    trackSave(saving);
    showList();
  };

  return (
    <section className="merch-editor">
      <div className="screen-bar">
        <h2 className="section-heading">
          {id === 0 ? T.newTemplateHeading : `${T.updateTemplateHeading}${storedName}`}
        </h2>
        <div className="buttons">
          <Button onClick={showList}>{T.cancel}</Button>
          <Button variant="primary" onClick={save}>
            {T.save}
          </Button>
        </div>
      </div>
      <div className="field merch-name">
        <label htmlFor="merch-template-name">{T.nameLabel}</label>
        <input
          id="merch-template-name"
          placeholder={T.namePlaceholder}
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={onEnter(save)}
        />
      </div>
      <div className="merch-types">
        {rows.map((row) => (
          <ProductTypeRow key={row.key} row={row} onChange={changeRow(row.key)} />
        ))}
      </div>
    </section>
  );
}
