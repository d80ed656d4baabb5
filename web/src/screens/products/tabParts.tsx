// Pieces the three marketplace tabs share.
import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import type { ReactNode } from "react";
import { convertFileSrc } from "../../platform";
import { useFileReading } from "../../state/fileReading";
import {
  AIPromptProvider,
  type AIPromptState,
  type PromptTexts,
} from "../../listings/AIPromptContext";
import { AiGenerationPanel, type Marketplace } from "../../widgets/AiGenerationPanel";
import { backgroundFor } from "../../listings/backgroundRule";
import { ColorPicker } from "../../widgets/ColorPicker";
import { Modal } from "../../widgets/Modal";
import { productsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { Icon, svg } from "../../widgets/icons";

/** The CSS height the design preview is drawn at, at most. */
export const DESIGN_PREVIEW_HEIGHT = 280;

// The tabs' controls take the 16-pixel size of the icon set.
const small = (body: ReactNode, className?: string) => svg(body, className, 16);
const UPLOAD = small(
  <>
    <path d="M12 16V4M6 10l6-6 6 6" />
    <path d="M4 20h16" />
  </>,
);
const CHEVRON = small(<path d="M6 9l6 6 6-6" />);

export function Field({
  id,
  label,
  children,
  note,
}: {
  id: string;
  label: string;
  children: ReactNode;
  note?: ReactNode;
}) {
  return (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      {children}
      {note}
    </div>
  );
}

/** A labelled text field, or a text area when `rows` is given. */
export function TextField({
  id,
  label,
  placeholder,
  value,
  disabled,
  rows,
  note,
  onChange,
}: {
  id: string;
  label: string;
  placeholder: string;
  value: string;
  disabled: boolean;
  rows?: number;
  note?: ReactNode;
  onChange: (value: string) => void;
}) {
  return (
    <Field id={id} label={label} note={note}>
      {rows ? (
        <textarea
          id={id}
          rows={rows}
          placeholder={placeholder}
          value={value}
          disabled={disabled}
          onChange={(e) => onChange(e.target.value)}
        />
      ) : (
        <input
          id={id}
          placeholder={placeholder}
          value={value}
          disabled={disabled}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
    </Field>
  );
}

/** The design on the background its colour calls for; an absent colour counts as the empty text. */
export function DesignPreview({
  link,
  color,
}: {
  link: string | null | undefined;
  color: string | null | undefined;
}) {
  const reading = useFileReading(link);
  return (
    <div className="field">
      <span className="field-label">{T.design}</span>
      <div
        className="design-preview"
        data-background={backgroundFor(color ?? "")}
        style={{ background: backgroundFor(color ?? "") }}
      >
        {link ? <img src={convertFileSrc(link, reading, DESIGN_PREVIEW_HEIGHT)} alt="" /> : null}
      </div>
    </div>
  );
}

export function ColorField({
  label,
  color,
  disabled,
  onChange,
}: {
  label: string;
  color: string;
  disabled: boolean;
  onChange: (color: string) => void;
}) {
  return (
    <div className="field" data-disabled={disabled}>
      <span className="field-label">{label}</span>
      <fieldset className="color-field" disabled={disabled}>
        <ColorPicker color={color} size="md" onChange={onChange} />
      </fieldset>
    </div>
  );
}

export function UploadButton({
  uploading,
  disabled,
  onClick,
}: {
  uploading: boolean;
  disabled: boolean;
  onClick: () => void;
}) {
  return (
    <Button disabled={uploading || disabled} onClick={onClick}>
      {uploading ? (
        <>
          {Icon.smallSpinner}
          {T.uploading}
        </>
      ) : (
        <>
          {UPLOAD}
          {T.upload}
        </>
      )}
    </Button>
  );
}

export function GenerateButtons({
  generating,
  disabled,
  onGenerate,
  onChoosePrompt,
}: {
  generating: boolean;
  disabled: boolean;
  onGenerate: () => void | Promise<void>;
  onChoosePrompt: () => void | Promise<void>;
}) {
  return (
    <div className="generate-buttons">
      <Button variant="primary" disabled={generating || disabled} onClick={() => void onGenerate()}>
        {generating ? Icon.smallSpinner : null}
        {T.generate}
      </Button>
      <DropdownMenu.Root>
        <DropdownMenu.Trigger asChild disabled={disabled}>
          <Button aria-label={T.moreAi}>{CHEVRON}</Button>
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content className="menu" align="end">
            <DropdownMenu.Item className="menu-item" onSelect={() => void onChoosePrompt()}>
              {T.choosePrompt}
            </DropdownMenu.Item>
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu.Root>
    </div>
  );
}

/** The AI generation panel in a dialog; open while `state` is set. */
export function AiDialog({
  platform,
  state,
  onClose,
  onApply,
}: {
  platform: Marketplace;
  state: AIPromptState | null;
  onClose: () => void;
  onApply: (data: PromptTexts) => void;
}) {
  return (
    // The panel shows "AI Prompt" over its picker, so the dialog keeps that name for assistive
    // technology only.
    <Modal
      open={state !== null}
      onOpenChange={(open) => !open && onClose()}
      title={T.aiDialog}
      hideTitle
    >
      {state !== null && (
        <AIPromptProvider initialState={state}>
          <AiGenerationPanel
            platform={platform}
            onShowChange={(show) => !show && onClose()}
            onSave={onApply}
          />
        </AIPromptProvider>
      )}
    </Modal>
  );
}
