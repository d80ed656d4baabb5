import { useState } from "react";
import { Screen } from "../../widgets/Screen";
import { FolderField, HeadingWithHistory, JobControls, useToolJob } from "./toolParts";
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
    run(
      "remove_duplicate_files",
      T.removing,
      () => toolService.removeDuplicateFiles({ input_folder: folder }),
      () => {
        setFolders([]);
        setLog(`${T.removeDone}${folder}`);
      },
    );
  };

  return (
    <Screen name="duplicate-files">
      <section className="tool">
        <HeadingWithHistory heading={T.duplicateHeading} />
        <FolderField
          id="duplicate-input"
          label={T.inputFolder}
          folders={folders}
          onChoose={setFolders}
        />
        <JobControls
          label={T.findAndRemove}
          busy={busy}
          onStart={remove}
          logId="duplicate-log"
          log={log}
        />
      </section>
    </Screen>
  );
}
