import { useState } from "react";
import { Screen } from "../Screen";
import { FolderField, HistoryLink, LogArea, SPINNER, useToolJob } from "./toolParts";
import { toolService } from "./toolService";
import { toolsTexts as T } from "./texts";

export function DuplicateFilesScreen() {
  const [folders, setFolders] = useState<string[]>([]);
  const { busy, log, setLog, run } = useToolJob();

  const remove = () => {
    const folder = folders[0];
    if (folder === undefined) {
      setLog(T.removeNeedsFolder);
      return;
    }
    run("remove_duplicate_files", T.removing, () => toolService.removeDuplicateFiles({ input_folder: folder }), () => {
      setFolders([]);
      setLog(`${T.removeDone}${folder}`);
    });
  };

  return (
    <Screen name="duplicate-files">
      <section className="tool">
        <div className="tool-head">
          <h1 className="screen-heading">{T.duplicateHeading}</h1>
          <HistoryLink />
        </div>
        <FolderField id="duplicate-input" label={T.inputFolder} folders={folders} onChoose={setFolders} />
        <div>
          <button type="button" className="button primary" disabled={busy} onClick={remove}>
            {T.findAndRemove}{busy && SPINNER}
          </button>
        </div>
        <LogArea id="duplicate-log" text={log} />
      </section>
    </Screen>
  );
}
