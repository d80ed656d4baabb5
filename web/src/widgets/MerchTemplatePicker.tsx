import { useEffect, useRef, useState } from "react";
import type { MerchUploadSetting } from "../platform";
import { invoke } from "../platform";
import { SearchPicker } from "./SearchPicker";
import { widgetTexts as T } from "./texts";
import { loggedAs } from "../state/failures";

/** Starts on template 1 and reports the chosen template id, on mount and on change. */
export function MerchTemplatePicker({ onChange }: { onChange: (templateId: number) => void }) {
  const [templates, setTemplates] = useState<MerchUploadSetting[]>([]);
  const [chosen, setChosen] = useState<number | null>(1);
  const report = useRef(onChange);
  report.current = onChange;

  useEffect(() => {
    report.current(1);
    invoke("query_merch_upload_settings").then(
      (list) => setTemplates(Array.isArray(list) ? list : []),
      loggedAs("query_merch_upload_settings"),
    );
  }, []);

  const label =
    chosen === null ? T.merchPickerEmpty : (templates.find((t) => t.id === chosen)?.name ?? "");
  const items = templates.map((t) => ({
    key: String(t.id),
    label: t.name,
    match: t.name,
  }));
  return (
    <SearchPicker
      items={items}
      selectedKey={chosen === null ? null : String(chosen)}
      buttonLabel={label}
      searchPlaceholder={T.merchPickerSearch}
      emptyText={T.merchPickerNone}
      testId="merch-template-picker"
      onSelect={(key) => {
        const id = Number(key);
        setChosen(id);
        report.current(id);
      }}
    />
  );
}
