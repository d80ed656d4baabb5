import * as Popover from "@radix-ui/react-popover";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import { store, type CommandAnswer, type CommandArgs, type CommandName } from "../../platform";
import { readStoreText, StoreKey, type FolderDisplay } from "../../platform/storeKeys";
import { isEmptySetting, loadData, useSettingContext } from "../../state/settings";
import { useCommand, useCommandList } from "../../state/useCommand";
import { useUploadServerStatus } from "../../state/uploadServer";
import { Select } from "../../widgets/Select";
import { Tooltip } from "../../widgets/Tooltip";
import { Screen } from "../../widgets/Screen";
import {
  asFolderDisplay,
  visibleFolders,
  type FolderEntry,
  type ImportProcess,
} from "./folderList";
import { NoticeBanner, useNotice } from "./Notice";
import { foldersTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { loggedAs } from "../../state/failures";
import { Icon, svg } from "../../widgets/icons";

const SORT_OPTIONS: { value: FolderDisplay; label: string }[] = [
  { value: "id-desc", label: T.sortIdDesc },
  { value: "id-asc", label: T.sortIdAsc },
  { value: "note-asc", label: T.sortNoteAsc },
  { value: "note-desc", label: T.sortNoteDesc },
];

const TICK = svg(<path d="M5 12l5 5L20 7" />);
const PLUS = svg(<path d="M12 5v14M5 12h14" />);
const UPLOAD = svg(
  <>
    <path d="M12 16V4M6 10l6-6 6 6" />
    <path d="M4 20h16" />
  </>,
);
const FOLDER = svg(
  <path d="M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />,
);

function Alert({
  title,
  text,
  action,
  to,
}: {
  title: string;
  text: string;
  action: string;
  to: string;
}) {
  return (
    <div className="alert alert-warning" role="alert">
      {svg(
        <>
          <circle cx="12" cy="12" r="10" />
          <path d="M12 8v5M12 16h.01" />
        </>,
        "alert-icon",
      )}
      <div className="alert-body">
        <div className="alert-title">{title}</div>
        <div className="alert-row">
          <div className="alert-text">{text}</div>
          <Link className="alert-button" to={to}>
            {action}
          </Link>
        </div>
      </div>
    </div>
  );
}

/** The commands that count something of one folder. */
type FolderCountCommand = {
  [K in CommandName]: CommandArgs<K> extends { import_process_id: number }
    ? CommandAnswer<K> extends number
      ? K
      : never
    : never;
}[CommandName];

function useCount(cmd: FolderCountCommand, folderId: number): number {
  const { data } = useCommand(cmd, { import_process_id: folderId }, [folderId]);
  return typeof data === "number" ? data : 0;
}

function UploadingMark({ text }: { text: string }) {
  return (
    <Tooltip text={text} delay={50}>
      <span className="uploading-mark" role="img" aria-label={text} tabIndex={0}>
        {UPLOAD}
      </span>
    </Tooltip>
  );
}

function FolderCard({ folder }: { folder: ImportProcess }) {
  const products = useCount("count_products_by_import_progress_id", folder.id);
  const merch = useCount("count_uploaded_merch_by_import_progress_id", folder.id);
  const teepublic = useCount("count_uploaded_teepublic_by_import_progress_id", folder.id);
  const title = folder.note ? folder.note : `${T.untitledFolder}${folder.id}`;
  return (
    <Link
      to={`/import_processes/${folder.id}`}
      className={folder.deleted ? "folder-card deleted" : "folder-card"}
      data-folder-id={folder.id}
    >
      <div className="folder-card-head">
        <span className="folder-card-title">{title}</span>
        {folder.uploading_teepublic && <UploadingMark text={T.uploadingTeepublic} />}
        {folder.uploading_merch && <UploadingMark text={T.uploadingMerch} />}
      </div>
      <div className="folder-card-count">
        {products}
        {T.designCount}
      </div>
      <div className="folder-card-tags">
        <span className="tag">
          {T.tagMerch}
          {merch}
        </span>
        <span className="tag">
          {T.tagTeepublic}
          {teepublic}
        </span>
        <span className="tag">{T.tagRedbubble}0</span>
      </div>
    </Link>
  );
}

function FilterPopover(props: {
  search: string;
  onSearch: (text: string) => void;
  display: FolderDisplay;
  onDisplay: (display: FolderDisplay) => void;
}) {
  return (
    <Popover.Root>
      <Popover.Trigger asChild>
        <Button>{T.display}</Button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content className="popover filter-popover" align="end" sideOffset={4}>
          <div className="popover-heading">{T.filterHeading}</div>
          <div className="field">
            <label htmlFor="folder-search">{T.searchLabel}</label>
            <input
              id="folder-search"
              placeholder={T.searchPlaceholder}
              value={props.search}
              onChange={(e) => props.onSearch(e.target.value)}
            />
          </div>
          <div className="field">
            <label htmlFor="folder-sort">{T.sortLabel}</label>
            <Select
              id="folder-sort"
              label={T.sortLabel}
              placeholder={T.sortPlaceholder}
              value={props.display}
              options={SORT_OPTIONS}
              onChange={(v) => props.onDisplay(asFolderDisplay(v))}
            />
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

function FolderArea({
  entries,
  initialDisplay,
}: {
  entries: FolderEntry[];
  initialDisplay: FolderDisplay;
}) {
  const [display, setDisplay] = useState(initialDisplay);
  const [deleted, setDeleted] = useState(false);
  const [search, setSearch] = useState("");

  if (entries.length === 0) {
    return (
      <div className="folders-empty">
        <span className="icon-circle">{FOLDER}</span>
        <span>{T.emptyFolders}</span>
        <Link className="button primary" to="/import">
          {T.newFolder}
        </Link>
      </div>
    );
  }

  const choose = (next: FolderDisplay) => {
    setDisplay(next);
    // Kept in memory only; the shell writes the store file when the application exits.
    store.set(StoreKey.folderDisplay, next).catch(loggedAs("plugin:store|set"));
  };
  const shown = visibleFolders(entries, { deleted, search, display });
  const toggle = (value: boolean, label: string) => (
    <Button
      variant="plain"
      className={deleted === value ? "toggle on" : "toggle"}
      aria-pressed={deleted === value}
      onClick={() => setDeleted(value)}
    >
      {label}
    </Button>
  );
  return (
    <section className="folders">
      <h2 className="section-heading">{T.newFolderHeading}</h2>
      <Link to="/import" className="new-folder-tile" aria-label={T.newFolderHeading}>
        {PLUS}
      </Link>
      <div className="folder-bar">
        <span className="folder-count">
          {entries.length}
          {T.folderCount}
        </span>
        <div className="toggles">
          {toggle(false, T.active)}
          {toggle(true, T.deleted)}
        </div>
        <FilterPopover search={search} onSearch={setSearch} display={display} onDisplay={choose} />
      </div>
      <div className="folder-grid">
        {shown.map(([folder]) => (
          <FolderCard key={folder.id} folder={folder} />
        ))}
      </div>
    </section>
  );
}

function Counters() {
  const { data: counts } = useCommand("get_all_products_count");
  const status = useUploadServerStatus();
  const counter = (value: number | undefined, label: string) => (
    <Button variant="plain" className="counter">
      {value ?? 0}
      {label}
    </Button>
  );
  return (
    <div className="counters">
      {counter(counts?.total, T.counterDesigns)}
      {counter(counts?.total_teepublic_uploaded, T.counterTeepublic)}
      {counter(counts?.total_merch_uploaded, T.counterMerch)}
      {counter(0, T.counterRedbubble)}
      <Button
        variant="plain"
        className="upload-pill"
        disabled={!status.uploadAPIAvailable}
        data-available={status.uploadAPIAvailable}
      >
        {status.uploadAPIAvailable && TICK}
        {status.startingServer && Icon.spinner}
        {T.uploadServer}
      </Button>
    </div>
  );
}

function useFolderEntries(): FolderEntry[] {
  return useCommandList("query_import_processes");
}

/** The sort choice kept in the store; null until the read has finished. */
function useStoredDisplay(): FolderDisplay | null {
  const [display, setDisplay] = useState<FolderDisplay | null>(null);
  useEffect(() => {
    readStoreText(StoreKey.folderDisplay).then(
      (text) => setDisplay(asFolderDisplay(text)),
      () => setDisplay("note-asc"),
    );
  }, []);
  return display;
}

export function HomeScreen() {
  const { state, dispatch } = useSettingContext();
  const setting = useCommand("get_setting");
  useEffect(() => {
    if (setting.data) dispatch(loadData(setting.data));
  }, [setting.data, dispatch]);
  const profiles = useCommand("query_antidetect_profiles", {
    search_term: "searchKeyword",
    antidetect_platform: "antidetectPlatform",
  });
  const entries = useFolderEntries();
  const display = useStoredDisplay();
  const notice = useNotice();

  const k = state.aiKey;
  const noAiKey = [
    k.openaiApiKey,
    k.anthropicApiKey,
    k.perperplexityApiKey,
    k.geminiApiKey,
    k.deepseekApiKey,
  ].every(isEmptySetting);
  const noProfiles = Array.isArray(profiles.data) && profiles.data.length === 0;

  return (
    <Screen name="home">
      {display !== null && (
        <div className="home" data-folder-display={display}>
          <NoticeBanner notice={notice} />
          {noAiKey && (
            <Alert
              title={T.aiAlertTitle}
              text={T.aiAlertText}
              action={T.aiAlertButton}
              to="/setting"
            />
          )}
          {noProfiles && (
            <Alert
              title={T.profileAlertTitle}
              text={T.profileAlertText}
              action={T.profileAlertButton}
              to="/antidetect_profiles"
            />
          )}
          <Counters />
          <FolderArea entries={entries} initialDisplay={display} />
        </div>
      )}
    </Screen>
  );
}
