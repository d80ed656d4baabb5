// Pieces every tool screen is made of: folder fields, the log and the failure report.
import { useRef, useState } from "react";
import { dialog, type JobProgress } from "../../platform";
import { toolsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { Icon } from "../../widgets/icons";
import { logFailure, reportFailure } from "../../state/failures";
import { SPINNER } from "../../widgets/icons";

/** The folders the user chose (several allowed), or null when the chooser was cancelled or failed. */
export async function chooseFolders(): Promise<string[] | null> {
  try {
    const picked = await dialog.open({ directory: true, multiple: true });
    if (picked === null) return null;
    return Array.isArray(picked) ? picked : [picked];
  } catch (error) {
    logFailure("plugin:dialog|open", error);
    return null;
  }
}

/** A failed job: the log keeps its last message and the reason shows in a toast. */
export function reportJobFailure(command: string, error: unknown): void {
  reportFailure(command, error, { title: T.failed, what: T.failedJob[command] ?? T.failedOther });
}

/** The counts a finished job ends with, as a line of the log. */
export function jobCounts(progress: JobProgress): string {
  return T.jobCounts(progress.succeeded, progress.failed);
}

/** `started` followed by how far the job has come: the files done of those found, and the file at hand. */
export function progressLog(started: string, progress: JobProgress): string {
  const head = `${started} ${T.filesDone(progress.done, progress.found)}`;
  if (progress.finished) return `${head}\n${jobCounts(progress)}`;
  return progress.current === "" ? head : `${head}\n${T.atFile}${progress.current}`;
}

export interface ToolJob {
  busy: boolean;
  log: string;
  setLog: (text: string) => void;
  /**
   * Logs `started`, then how far the job has come as `job` reports it through its argument; stays
   * busy until `job` answers, then calls `done` with the job's last report (null when it sent
   * none). A failure is reported.
   */
  run: (
    command: string,
    started: string,
    job: (onProgress: (progress: JobProgress) => void) => Promise<unknown>,
    done: (last: JobProgress | null) => void,
  ) => void;
}

/** The busy flag and the log of a tool screen; each new message replaces the previous one. */
export function useToolJob(): ToolJob {
  const [busy, setBusy] = useState(false);
  const [log, setLog] = useState("");
  const last = useRef<JobProgress | null>(null);
  const run: ToolJob["run"] = (command, started, job, done) => {
    setLog(started);
    setBusy(true);
    last.current = null;
    const onProgress = (progress: JobProgress) => {
      last.current = progress;
      setLog(progressLog(started, progress));
    };
    job(onProgress)
      .then(
        () => done(last.current),
        (error: unknown) => reportJobFailure(command, error),
      )
      .finally(() => setBusy(false));
  };
  return { busy, log, setLog, run };
}

export interface FolderFieldProps {
  id: string;
  label: string;
  folders: readonly string[];
  onChoose: (folders: string[]) => void;
  placeholder?: string;
  /** Whether a click on the field itself opens the chooser too. */
  fieldOpensChooser?: boolean;
}

/** A read-only field with the chosen folders joined with "," and a button that opens the chooser. */
export function FolderField({
  id,
  label,
  folders,
  onChoose,
  placeholder,
  fieldOpensChooser = false,
}: FolderFieldProps) {
  const choose = () =>
    void chooseFolders().then((picked) => {
      if (picked !== null) onChoose(picked);
    });
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      <div className="tool-folder-row">
        <input
          id={id}
          readOnly
          value={folders.join(",")}
          placeholder={placeholder}
          onClick={fieldOpensChooser ? choose : undefined}
        />
        <Button aria-label={`${T.chooseFolders}: ${label}`} onClick={choose}>
          {Icon.folder}
        </Button>
      </div>
    </div>
  );
}

/** The latest message of a tool, in a read-only text area of 10 rows. */
export function LogArea({ id, text }: { id: string; text: string }) {
  return (
    <div className="field">
      <label htmlFor={id}>{T.logs}</label>
      <textarea id={id} className="tool-log" rows={10} readOnly value={text} />
    </div>
  );
}

/** A tool's heading with the "Lịch sử" link beside it, a link that leads nowhere yet. */
export function HeadingWithHistory({ heading }: { heading: string }) {
  return (
    <div className="tool-head">
      <h1 className="screen-heading">{heading}</h1>
      <a href="#" className="tool-history" onClick={(e) => e.preventDefault()}>
        {T.history}
      </a>
    </div>
  );
}

/** The button that starts a tool's job, disabled with a spinner while the job runs, and the log under it. */
export function JobControls(props: {
  label: string;
  busy: boolean;
  onStart: () => void;
  logId: string;
  log: string;
}) {
  return (
    <>
      <div>
        <Button variant="primary" disabled={props.busy} onClick={props.onStart}>
          {props.label}
          {props.busy && SPINNER}
        </Button>
      </div>
      <LogArea id={props.logId} text={props.log} />
    </>
  );
}
