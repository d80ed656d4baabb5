import { useEffect, useState } from "react";
import { dialog, invoke, type Mockup } from "../../../platform";
import { Modal } from "../../../widgets/Modal";
import { Select } from "../../../widgets/Select";
import { Icon } from "../../../widgets/icons";
import { detailTexts as T } from "./texts";
import { Button } from "../../../widgets/Button";
import { logFailure } from "../../../state/failures";

type MockupTemplate = Mockup;

export interface MockupChoice {
  group: string;
  mockupId: number;
  folder: string;
}

/** Distinct group names in the order first met. */
export function groupNames(templates: MockupTemplate[]): string[] {
  return [...new Set(templates.map((t) => t.group_name))];
}

/**
 * A choice the back end can render: an output folder, and a template or a group to pick one from
 * (template 0 picks one of the group at random).
 */
export function choiceComplete(choice: MockupChoice): boolean {
  return choice.folder !== "" && (choice.mockupId !== 0 || choice.group !== "");
}

/**
 * Chooses a mockup group, template and output folder; "Tạo" hands the choice to the owner once it
 * is complete. Until the seller changes a field the dialog shows `initial`, which may arrive after
 * the dialog was first drawn (the folder's stored choice loads beside its products).
 */
export function MockupDialog(props: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  initial: MockupChoice;
  running: boolean;
  onCreate: (choice: MockupChoice) => void;
}) {
  const { open, initial } = props;
  const [templates, setTemplates] = useState<MockupTemplate[] | null>(null);
  const [edited, setEdited] = useState<MockupChoice | null>(null);
  const choice = edited ?? initial;
  const change = (part: Partial<MockupChoice>) =>
    setEdited((before) => ({ ...(before ?? initial), ...part }));

  useEffect(() => {
    if (!open || templates !== null) return;
    invoke("query_mockup_settings").then(
      (list) => setTemplates(Array.isArray(list) ? list : []),
      (error: unknown) => {
        logFailure("query_mockup_settings", error);
        setTemplates([]);
      },
    );
  }, [open, templates]);

  const list = templates ?? [];
  const pickFolder = async () => {
    try {
      const picked = await dialog.open({ directory: true, multiple: false });
      if (typeof picked === "string") change({ folder: picked });
    } catch (error) {
      logFailure("plugin:dialog|open", error);
    }
  };

  return (
    <Modal open={open} onOpenChange={props.onOpenChange} title={T.mockupTitle}>
      <div className="field">
        <label>{T.mockupGroup}</label>
        <Select
          label={T.mockupGroup}
          placeholder={T.mockupGroupPlaceholder}
          value={choice.group || undefined}
          options={groupNames(list).map((g) => ({ value: g, label: g }))}
          onChange={(group) => change({ group })}
        />
      </div>
      <div className="field">
        <label>{T.mockupTemplate}</label>
        <Select
          label={T.mockupTemplate}
          placeholder={T.mockupTemplatePlaceholder}
          value={choice.mockupId ? String(choice.mockupId) : undefined}
          options={list.map((t) => ({
            value: String(t.id),
            label: `[${t.group_name}] ${t.name}`,
          }))}
          onChange={(id) => change({ mockupId: Number(id) })}
        />
      </div>
      <div className="field">
        <label htmlFor="mockup-folder">{T.mockupFolder}</label>
        <div className="folder-field">
          <input id="mockup-folder" readOnly value={choice.folder} />
          <Button aria-label={T.mockupFolder} onClick={() => void pickFolder()}>
            {Icon.folder}
          </Button>
        </div>
      </div>
      <fieldset className="field choice-group">
        <legend>{T.mockupSettings}</legend>
        <label className="checkbox">
          <input type="radio" name="mockup-mode" checked readOnly />
          {T.mockupAll}
        </label>
        <label className="checkbox">
          <input type="radio" name="mockup-mode" checked={false} readOnly />
          {T.mockupSkip}
        </label>
      </fieldset>
      <div className="buttons">
        <Button
          variant="primary"
          disabled={props.running || !choiceComplete(choice)}
          onClick={() => props.onCreate(choice)}
        >
          {props.running ? T.mockupRunning : T.mockupCreate}
        </Button>
      </div>
    </Modal>
  );
}
