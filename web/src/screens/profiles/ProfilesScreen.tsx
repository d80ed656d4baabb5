import { useEffect, useMemo, useState } from "react";
import { loadData, useSettingContext } from "../../state/settings";
import { toast } from "../../state/toastStore";
import { useCommand } from "../../state/useCommand";
import { DataTable, type DataColumn } from "../../widgets/DataTable";
import { Icon, svg } from "../../widgets/icons";
import { Screen } from "../../widgets/Screen";
import {
  antidetectService,
  OMNILOGIN_PROBE_URL,
  PROFILE_QUERY_ARGS,
  type AntidetectProfile,
  type ManagerName,
} from "./antidetectService";
import { createdAtDate } from "./createdAt";
import { profilesTexts as T } from "./texts";
import "./profiles.css";
import { Button } from "../../widgets/Button";
import { loggedAs, reportFailure } from "../../state/failures";

const SYNC_TOAST_MS = 1000;
/** A profile name never gets narrower than this; a narrower window scrolls the table instead. */
const PROFILE_NAME_MIN_WIDTH = 140;

const SYNCS: { manager: ManagerName; label: string; done: string }[] = [
  { manager: "genlogin", label: T.genlogin, done: T.syncedGenlogin },
  { manager: "gpm", label: T.gpm, done: T.syncedGpm },
  { manager: "omnilogin", label: T.omnilogin, done: T.syncedOmnilogin },
];

const PROFILES_ICON = svg(
  <>
    <circle cx="9" cy="8" r="3" />
    <path d="M3 20a6 6 0 0 1 12 0" />
    <path d="M16 4a3 3 0 0 1 0 6M18 14a6 6 0 0 1 3 6" />
  </>,
);

/** Probes an address whenever it is known and changes; a failed probe leaves the flag false. */
function useReachable(url: string | null | undefined): boolean {
  const [reachable, setReachable] = useState(false);
  useEffect(() => {
    if (!url) return;
    let current = true;
    antidetectService.ping(url).then((answer) => {
      if (current) setReachable(answer);
    }, loggedAs("ping"));
    return () => {
      current = false;
    };
  }, [url]);
  return reachable;
}

function ManagerStatus({ label, reachable }: { label: string; reachable: boolean }) {
  return (
    <Button className="manager-status" disabled={!reachable} data-reachable={reachable}>
      {reachable && Icon.check}
      {label}
    </Button>
  );
}

function EmptyProfiles({ anyReachable, onSync }: { anyReachable: boolean; onSync: () => void }) {
  return (
    <div className="profiles-empty">
      <span className="icon-circle">{PROFILES_ICON}</span>
      <div className="profiles-empty-title">{anyReachable ? T.emptyTitle : T.emptyNoManager}</div>
      <p className="profiles-empty-text">{T.emptyText}</p>
      <Button variant="primary" disabled={!anyReachable} onClick={onSync}>
        {T.sync}
      </Button>
    </div>
  );
}

export function ProfilesScreen() {
  const { state, dispatch } = useSettingContext();
  const setting = useCommand("get_setting");
  useEffect(() => {
    if (setting.data) dispatch(loadData(setting.data));
  }, [setting.data, dispatch]);

  const list = useCommand("query_antidetect_profiles", PROFILE_QUERY_ARGS);
  const profiles = Array.isArray(list.data) ? list.data : [];
  const refetchList = list.refetch;

  const probeUrls: Record<ManagerName, string | null | undefined> = {
    genlogin: state.antidetect.genLoginUrl,
    gpm: state.antidetect.gpmUrl,
    omnilogin: OMNILOGIN_PROBE_URL,
  };
  const reachable: Record<ManagerName, boolean> = {
    genlogin: useReachable(probeUrls.genlogin),
    gpm: useReachable(probeUrls.gpm),
    omnilogin: useReachable(probeUrls.omnilogin),
  };
  const anyReachable = reachable.genlogin || reachable.gpm || reachable.omnilogin;

  const [starting, setStarting] = useState<ReadonlySet<number>>(new Set());
  // Syncs whose toast has been decided, shown on the page for tools that watch it.
  const [syncsSettled, setSyncsSettled] = useState(0);

  // Each toast follows what that sync read and stored: a manager that did not answer gets none,
  // one whose list could not be read or stored says so, and only a list stored whole is a success.
  const sync = () => {
    for (const { manager, label, done } of SYNCS) {
      antidetectService
        .syncAntidetectProfile(manager)
        .then(
          (synced) => {
            refetchList();
            if (synced === null) return;
            if (synced.stored === synced.listed) {
              toast({ title: done, duration: SYNC_TOAST_MS });
              return;
            }
            toast({
              title: T.syncFailed(label),
              description: T.syncPartly(synced.stored, synced.listed),
            });
          },
          (error: unknown) =>
            reportFailure("sync_antidetect_profiles", error, {
              title: T.syncFailed(label),
              what: T.syncUnread,
            }),
        )
        .finally(() => setSyncsSettled((n) => n + 1));
    }
  };

  const columns = useMemo<DataColumn<AntidetectProfile>[]>(() => {
    // A started profile keeps "Đang bật"; one that did not start gives the button back and says so.
    const start = (row: AntidetectProfile) => {
      setStarting((ids) => new Set(ids).add(row.id));
      const notStarted = (error: unknown) => {
        setStarting((ids) => {
          const rest = new Set(ids);
          rest.delete(row.id);
          return rest;
        });
        reportFailure("start_antidetect_profile", error, {
          title: T.startFailed,
          what: T.startFailedWhat,
        });
      };
      antidetectService.startAntiDetectProfile(row.antidetect_profile_id).then((answer) => {
        console.info("start_antidetect_profile", answer);
        if (answer === null) notStarted("");
      }, notStarted);
    };
    const remove = (row: AntidetectProfile) => {
      antidetectService
        .deleteAntiDetectProfile(row.antidetect_profile_id)
        .then(() => refetchList(), loggedAs("delete_antidetect_profile"));
    };
    return [
      { id: "select", cell: () => null, width: "32px" },
      { accessorKey: "id", title: T.columnId, width: "64px" },
      { accessorKey: "name", title: T.columnName, minWidth: PROFILE_NAME_MIN_WIDTH },
      { accessorKey: "antidetect_name", title: T.columnManager, minWidth: 120 },
      { accessorKey: "antidetect_profile_id", title: T.columnProfileId, minWidth: 140 },
      {
        accessorKey: "created_at",
        title: T.columnCreatedAt,
        width: "112px",
        cell: (row) => createdAtDate(row.created_at),
      },
      {
        id: "actions",
        width: "176px",
        cell: (row) => (
          <div className="row-actions">
            <Button onClick={() => start(row)}>
              {starting.has(row.id) ? T.starting : T.start}
            </Button>
            <Button onClick={() => remove(row)}>{T.remove}</Button>
          </div>
        ),
      },
    ];
  }, [starting, refetchList]);

  return (
    <Screen name="profiles">
      <div className="screen-bar" data-syncs-settled={syncsSettled}>
        <h1 className="screen-heading">{T.heading}</h1>
        <Button variant="primary" onClick={sync}>
          {T.sync}
        </Button>
      </div>
      <div className="manager-statuses">
        <ManagerStatus label={T.genlogin} reachable={reachable.genlogin} />
        <ManagerStatus label={T.gpm} reachable={reachable.gpm} />
        <ManagerStatus label={T.omni} reachable={reachable.omnilogin} />
      </div>
      {profiles.length > 0 ? (
        <DataTable columns={columns} rows={profiles} getRowId={(row) => String(row.id)} />
      ) : (
        <EmptyProfiles anyReachable={anyReachable} onSync={sync} />
      )}
    </Screen>
  );
}
