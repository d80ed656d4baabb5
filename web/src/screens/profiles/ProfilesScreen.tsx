import { useEffect, useMemo, useState } from "react";
import { loadData, useSettingContext, type SettingAnswer } from "../../frame/settings";
import { toast } from "../../frame/toastStore";
import { useCommand } from "../../frame/useCommand";
import { DataTable, type DataColumn } from "../../widgets/DataTable";
import { Icon, svg } from "../folders/detail/icons";
import { Screen } from "../Screen";
import {
  antidetectService, OMNILOGIN_PROBE_URL, PROFILE_QUERY_ARGS, type AntidetectProfile, type ManagerName,
} from "./antidetectService";
import { createdAtDate } from "./createdAt";
import { profilesTexts as T } from "./texts";
import "./profiles.css";

const SYNC_TOAST_MS = 1000;

const SYNCS: { manager: ManagerName; done: string }[] = [
  { manager: "genlogin", done: T.syncedGenlogin },
  { manager: "gpm", done: T.syncedGpm },
  { manager: "omnilogin", done: T.syncedOmnilogin },
];

const PROFILES_ICON = svg(<><circle cx="9" cy="8" r="3" /><path d="M3 20a6 6 0 0 1 12 0" /><path d="M16 4a3 3 0 0 1 0 6M18 14a6 6 0 0 1 3 6" /></>);

/** Probes an address whenever it is known and changes; a failed probe leaves the flag false. */
function useReachable(url: string | null | undefined): boolean {
  const [reachable, setReachable] = useState(false);
  useEffect(() => {
    if (!url) return;
    let current = true;
    antidetectService.ping(url).then(
      (answer) => {
        if (current) setReachable(answer === true);
      },
      (error: unknown) => console.error("ping", error),
    );
    return () => {
      current = false;
    };
  }, [url]);
  return reachable;
}

function ManagerStatus({ label, reachable }: { label: string; reachable: boolean }) {
  return (
    <button type="button" className="button manager-status" disabled={!reachable} data-reachable={reachable}>
      {reachable && Icon.check}
      {label}
    </button>
  );
}

function EmptyProfiles({ anyReachable, onSync }: { anyReachable: boolean; onSync: () => void }) {
  return (
    <div className="profiles-empty">
      <span className="icon-circle">{PROFILES_ICON}</span>
      <div className="profiles-empty-title">{anyReachable ? T.emptyTitle : T.emptyNoManager}</div>
      <p className="profiles-empty-text">{T.emptyText}</p>
      <button type="button" className="button primary" disabled={!anyReachable} onClick={onSync}>{T.sync}</button>
    </div>
  );
}

export function ProfilesScreen() {
  const { state, dispatch } = useSettingContext();
  const setting = useCommand<SettingAnswer | null>("get_setting");
  useEffect(() => {
    if (setting.data) dispatch(loadData(setting.data));
  }, [setting.data, dispatch]);

  const list = useCommand<AntidetectProfile[]>("query_antidetect_profiles", PROFILE_QUERY_ARGS);
  const profiles = Array.isArray(list.data) ? list.data : [];
  const refetchList = list.refetch;

  const genlogin = useReachable(state.antidetect.genLoginUrl);
  const gpm = useReachable(state.antidetect.gpmUrl);
  const omni = useReachable(OMNILOGIN_PROBE_URL);
  const anyReachable = genlogin || gpm || omni;

  const [starting, setStarting] = useState<ReadonlySet<number>>(new Set());

  const sync = () => {
    for (const { manager, done } of SYNCS) {
      antidetectService.syncAntidetectProfile(manager).then(
        () => {
          refetchList();
          toast({ title: done, duration: SYNC_TOAST_MS });
        },
        (error: unknown) => console.error("sync_antidetect_profiles", manager, error),
      );
    }
  };

  const columns = useMemo<DataColumn<AntidetectProfile>[]>(() => {
    const start = (row: AntidetectProfile) => {
      setStarting((ids) => new Set(ids).add(row.id));
      antidetectService.startAntiDetectProfile(row.antidetect_profile_id ?? "").then(
        (answer) => console.info("start_antidetect_profile", answer),
        (error: unknown) => console.error("start_antidetect_profile", error),
      );
    };
    const remove = (row: AntidetectProfile) => {
      antidetectService.deleteAntiDetectProfile(row.antidetect_profile_id ?? "").then(
        () => refetchList(),
        (error: unknown) => console.error("delete_antidetect_profile", error),
      );
    };
    return [
      { id: "select", cell: () => null },
      { accessorKey: "id", title: T.columnId },
      { accessorKey: "name", title: T.columnName },
      { accessorKey: "antidetect_name", title: T.columnManager },
      { accessorKey: "antidetect_profile_id", title: T.columnProfileId },
      { accessorKey: "created_at", title: T.columnCreatedAt, cell: (row) => createdAtDate(row.created_at) },
      {
        id: "actions",
        cell: (row) => (
          <div className="row-actions">
            <button type="button" className="button" onClick={() => start(row)}>
              {starting.has(row.id) ? T.starting : T.start}
            </button>
            <button type="button" className="button" onClick={() => remove(row)}>{T.remove}</button>
          </div>
        ),
      },
    ];
  }, [starting, refetchList]);

  return (
    <Screen name="profiles">
      <div className="screen-bar">
        <h1 className="screen-heading">{T.heading}</h1>
        <button type="button" className="button primary" onClick={sync}>{T.sync}</button>
      </div>
      <div className="manager-statuses">
        <ManagerStatus label={T.genlogin} reachable={genlogin} />
        <ManagerStatus label={T.gpm} reachable={gpm} />
        <ManagerStatus label={T.omni} reachable={omni} />
      </div>
      {profiles.length > 0 ? (
        <DataTable columns={columns} rows={profiles} getRowId={(row) => String(row.id)} />
      ) : (
        <EmptyProfiles anyReachable={anyReachable} onSync={sync} />
      )}
    </Screen>
  );
}
