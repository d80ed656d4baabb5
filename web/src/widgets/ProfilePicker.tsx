import { useEffect, useRef, useState } from "react";
import type { AntidetectProfile } from "../platform";
import { invoke } from "../platform";
import { SearchPicker } from "./SearchPicker";
import { widgetTexts as T } from "./texts";
import { loggedAs } from "../state/failures";

const profileLabel = (p: AntidetectProfile) => `[${p.antidetect_name}] ${p.name}`;

/** Reports the chosen profile's manager profile id ("" when none), on mount and on change. */
export function ProfilePicker({ onChange }: { onChange: (antidetectProfileId: string) => void }) {
  const [profiles, setProfiles] = useState<AntidetectProfile[]>([]);
  const [chosen, setChosen] = useState("");
  const report = useRef(onChange);
  report.current = onChange;

  useEffect(() => {
    report.current("");
    invoke("query_antidetect_profiles", { search_term: "genlogin" }).then(
      (list) => setProfiles(Array.isArray(list) ? list : []),
      loggedAs("query_antidetect_profiles"),
    );
  }, []);

  const current = profiles.find((p) => chosen !== "" && p.antidetect_profile_id === chosen);
  const items = profiles.map((p) => ({
    key: String(p.id),
    label: profileLabel(p),
    match: p.name,
  }));
  return (
    <SearchPicker
      items={items}
      selectedKey={current ? String(current.id) : null}
      buttonLabel={current ? profileLabel(current) : T.profilePickerEmpty}
      searchPlaceholder={T.profilePickerSearch}
      emptyText={T.profilePickerNone}
      testId="profile-picker"
      onSelect={(key) => {
        const profile = profiles.find((p) => String(p.id) === key);
        const value = profile?.antidetect_profile_id ?? "";
        setChosen(value);
        report.current(value);
      }}
    />
  );
}
