import { useState } from "react";
import { Screen } from "../../widgets/Screen";
import { FolderField, JobControls, jobCounts, useToolJob } from "./toolParts";
import { toolService } from "./toolService";
import { toolsTexts as T } from "./texts";

const START_WIDTH = "4500";

export function ImageResizeScreen() {
  const [inputs, setInputs] = useState<string[]>([]);
  const [outputs, setOutputs] = useState<string[]>([]);
  const [width, setWidth] = useState(START_WIDTH);
  const { busy, log, setLog, run } = useToolJob();

  // A new input choice resizes in place unless the user picks other output folders afterwards.
  const chooseInputs = (folders: string[]) => {
    setInputs(folders);
    setOutputs(folders);
  };

  const resize = () => {
    const input = inputs[0];
    if (input === undefined) {
      setLog(T.resizeNeedsFolder);
      return;
    }
    const output = outputs[0] ?? input;
    // An empty or malformed width goes out as null, which the back end rejects.
    const maxWidth = Number.parseInt(width, 10);
    run(
      "start_resize_images",
      T.resizing,
      (onProgress) =>
        toolService.startResizeImages(
          {
            input_folder: input,
            output_folder: output,
            max_width: maxWidth,
          },
          onProgress,
        ),
      (last) => {
        setInputs([]);
        setOutputs([]);
        const done = `${T.resizeDone}${output}`;
        setLog(last?.finished ? `${done}\n${jobCounts(last)}` : done);
      },
    );
  };

  return (
    <Screen name="image-resize">
      <section className="tool">
        <h1 className="screen-heading">{T.imageResizeHeading}</h1>
        <FolderField
          id="resize-input"
          label={T.inputFolder}
          folders={inputs}
          onChoose={chooseInputs}
        />
        <h2 className="section-heading">{T.options}</h2>
        <div className="field">
          <label htmlFor="resize-width">{T.widthLabel}</label>
          <input
            id="resize-width"
            type="number"
            placeholder={T.widthPlaceholder}
            value={width}
            onChange={(e) => setWidth(e.target.value)}
          />
        </div>
        <FolderField
          id="resize-output"
          label={T.outputFolder}
          folders={outputs}
          onChoose={setOutputs}
        />
        <JobControls label={T.resize} busy={busy} onStart={resize} logId="resize-log" log={log} />
      </section>
    </Screen>
  );
}
