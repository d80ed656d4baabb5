import { useEffect, useRef, useState } from "react";
import { COPILOT_KEY_NAMES } from "../../platform/storeKeys";
import { Modal } from "../../widgets/Modal";
import { Select, type SelectOption } from "../../widgets/Select";
import { Screen } from "../../widgets/Screen";
import { CopilotKeyWriter, readStoredCopilotKeys, runSpreadsheetJob } from "./merchSpreadsheet";
import { SPINNER } from "../../widgets/icons";
import { FolderField, LogArea, useToolJob } from "./toolParts";
import { toolsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";

const NO_KEY = "none";
const EMPTY_KEYS = COPILOT_KEY_NAMES.map(() => "");

/** "Chọn key" and then one entry per stored key that holds a value; an entry's value is its 1-based number. */
function keyOptions(keys: readonly string[]): SelectOption[] {
  const stored = keys.flatMap((key, i) =>
    key === "" ? [] : [{ value: String(i + 1), label: `${T.storedKeyPrefix}${i + 1}` }],
  );
  return [{ value: NO_KEY, label: T.chooseKey }, ...stored];
}

function KeyDialog({ onChange }: { onChange: (index: number, value: string) => void }) {
  const [open, setOpen] = useState(false);
  // Starts empty: the stored keys are secrets and are not shown again.
  const [typed, setTyped] = useState<string[]>(EMPTY_KEYS);
  const change = (index: number, value: string) => {
    setTyped((all) => all.map((v, i) => (i === index ? value : v)));
    onChange(index, value);
  };
  return (
    <>
      <Button onClick={() => setOpen(true)}>{T.keyDialogButton}</Button>
      <Modal open={open} onOpenChange={setOpen} title={T.keyDialogButton}>
        {typed.map((value, i) => (
          <div className="field" key={COPILOT_KEY_NAMES[i]}>
            <label htmlFor={`copilot-key-${i + 1}`}>{`${T.keyFieldPrefix}${i + 1}`}</label>
            <input
              id={`copilot-key-${i + 1}`}
              type="password"
              autoComplete="off"
              placeholder={T.copilotKeyPlaceholder}
              value={value}
              onChange={(e) => change(i, e.target.value)}
            />
          </div>
        ))}
        <div className="buttons">
          <Button variant="primary" onClick={() => setOpen(false)}>
            {T.save}
          </Button>
        </div>
      </Modal>
    </>
  );
}

export function MerchExcelScreen() {
  const [folders, setFolders] = useState<string[]>([]);
  const [copilotKey, setCopilotKey] = useState("");
  const [storedKeys, setStoredKeys] = useState<string[]>(EMPTY_KEYS);
  const [chosenKey, setChosenKey] = useState(NO_KEY);
  const [resize, setResize] = useState(true);
  const [removeDuplicates, setRemoveDuplicates] = useState(true);
  const { busy, log, setLog, run } = useToolJob();
  const writer = useRef(new CopilotKeyWriter());

  useEffect(() => {
    void readStoredCopilotKeys().then(setStoredKeys);
  }, []);

  const storeKey = (index: number, value: string) => {
    setStoredKeys((all) => all.map((v, i) => (i === index ? value : v)));
    const name = COPILOT_KEY_NAMES[index];
    if (name !== undefined) void writer.current.write(name, value);
  };

  const chooseKey = (value: string) => {
    setChosenKey(value);
    setCopilotKey(value === NO_KEY ? "" : (storedKeys[Number(value) - 1] ?? ""));
  };

  const create = () => {
    if (copilotKey === "") {
      setLog(T.needKey);
      return;
    }
    const folder = folders[0];
    if (folder === undefined) {
      setLog(T.excelNeedsFolder);
      return;
    }
    const spreadsheet = `${folder}${T.spreadsheetName}`;
    run(
      "create_merch_excel",
      `${T.creatingAt}${spreadsheet}`,
      () => runSpreadsheetJob({ folder, copilotKey, resize, removeDuplicates }),
      () => {
        setFolders([]);
        setLog(`${T.excelDone}\n${T.excelDoneFolder}${spreadsheet}`);
      },
    );
  };

  return (
    <Screen name="merch-excel">
      <section className="tool">
        <h1 className="screen-heading">{T.merchHeading}</h1>
        <FolderField
          id="merch-input"
          label={T.inputFolder}
          folders={folders}
          onChoose={setFolders}
          placeholder={T.csvFolderPlaceholder}
          fieldOpensChooser
        />
        <div className="field">
          <label htmlFor="merch-key">{T.copilotKey}</label>
          <input
            id="merch-key"
            type="password"
            autoComplete="off"
            placeholder={T.copilotKeyPlaceholder}
            value={copilotKey}
            onChange={(e) => setCopilotKey(e.target.value)}
          />
        </div>
        <div className="tool-keys">
          <div className="field">
            <label>{T.keyListLabel}</label>
            <Select
              label={T.keyListLabel}
              value={chosenKey}
              options={keyOptions(storedKeys)}
              onChange={chooseKey}
            />
          </div>
          <KeyDialog onChange={storeKey} />
        </div>
        <div>
          <Button variant="primary" onClick={create}>
            {T.createExcel}
            {busy && SPINNER}
          </Button>
        </div>
        <LogArea id="merch-log" text={log} />
      </section>
      <section className="tool">
        <h2 className="section-heading">{T.resizeAndDedupe}</h2>
        <div className="tool-checks">
          <label className="tool-check">
            <input type="checkbox" checked={resize} onChange={(e) => setResize(e.target.checked)} />
            {T.resizeAlongside}
          </label>
          <label className="tool-check">
            <input
              type="checkbox"
              checked={removeDuplicates}
              onChange={(e) => setRemoveDuplicates(e.target.checked)}
            />
            {T.removeDuplicates}
          </label>
        </div>
      </section>
    </Screen>
  );
}
