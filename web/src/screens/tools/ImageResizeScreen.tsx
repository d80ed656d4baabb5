import { useState } from "react";
import { Screen } from "../../widgets/Screen";
import { FolderField, JobControls, jobCounts, useToolJob } from "./toolParts";
import { toolService } from "./toolService";
import { toolsTexts as T } from "./texts";

const START_WIDTH = "4500";
// The widths the back end accepts for a run (the widest is the side of the largest square
// design it reads back).
const NARROWEST_WIDTH = 1;
const WIDEST_WIDTH = 16384;

/** The width typed, when it is a whole number of pixels in the accepted range; null otherwise. */
function typedWidth(text: string): number | null {
  const digits = text.trim();
  if (!/^[0-9]+$/.test(digits)) return null;
  const width = Number(digits);
  return width >= NARROWEST_WIDTH && width <= WIDEST_WIDTH ? width : null;
}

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
    // A slip of the keyboard must not rewrite a whole folder: only a whole width in range runs.
    const maxWidth = typedWidth(width);
    if (maxWidth === null) {
      setLog(T.resizeBadWidth(width, NARROWEST_WIDTH, WIDEST_WIDTH));
      return;
    }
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
            // A text field, so that what was typed is checked whole: a number field would drop
            // or hide the letters of "12ab" and hand over 12.
            type="text"
            inputMode="numeric"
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
