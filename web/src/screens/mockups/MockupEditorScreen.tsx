import { useCallback, useEffect, useReducer, useState } from "react";
import { useLocation, useNavigate, useParams } from "react-router";
import { dialog } from "../../platform";
import { failureToast } from "../../state/toastStore";
import { ColorPicker } from "../../widgets/ColorPicker";
import { Screen } from "../../widgets/Screen";
import { CropCanvas } from "./CropCanvas";
import {
  baseName,
  parseCropList,
  parseFileList,
  reopenedBoxes,
  savedCropList,
  SLOT_COUNT,
  untouchedBox,
  type CropBox,
} from "./cropList";
import { editorReducer, initialEditorState, type EditorState } from "./mockupEditorState";
import { mockupService, type TemplateFields } from "./mockupService";
import { isImage, readPhoto, storePhoto, warmAppDataDir } from "./photoFiles";
import { mockupsTexts as T } from "./texts";
import "./mockups.css";
import { Button } from "../../widgets/Button";
import { onEnter } from "../../widgets/enterKey";
import { PENCIL_OUTLINE } from "../../widgets/icons";
import { logFailure, loggedAs, reportFailure, SAVE_FAILED } from "../../state/failures";

/** The stored photos that can still be read, in list order; the others are logged and left out. */
async function readablePhotos(paths: string[]): Promise<(File | null)[]> {
  return Promise.all(
    paths.map((p) =>
      readPhoto(p).catch((error: unknown) => {
        logFailure("mockup photo", p, error);
        return null;
      }),
    ),
  );
}

async function templateFields(state: EditorState): Promise<TemplateFields> {
  const photos = state.files.filter((f): f is File => f !== null);
  const fileList = await Promise.all(photos.map(storePhoto));
  return {
    name_value: state.name,
    background_color_value: state.color,
    group_str_value: state.group,
    crop_list: savedCropList(
      state.boxes,
      state.files.map((f) => f !== null),
    ),
    file_list: fileList,
  };
}

function SlotRow({
  slot,
  file,
  selected,
  onChoose,
  onEdit,
}: {
  slot: number;
  file: File | null;
  selected: boolean;
  onChoose: () => void;
  onEdit: () => void;
}) {
  const label = `${T.slot}${slot + 1}`;
  return (
    <div
      className="mockup-slot"
      role="group"
      aria-label={label}
      data-selected={selected || undefined}
    >
      <span className="mockup-slot-label">{label}</span>
      <Button onClick={onChoose}>{T.chooseFile}</Button>
      <span className="mockup-slot-file">{file?.name ?? ""}</span>
      {file && (
        <Button variant="icon" aria-label={`${T.editSlot}${label}`} onClick={onEdit}>
          {PENCIL_OUTLINE}
        </Button>
      )}
    </div>
  );
}

/** A read-only number of the selected box; a zero shows as empty. */
function BoxNumber({ label, value }: { label: string; value: number }) {
  const id = `mockup-box-${label.toLowerCase()}`;
  return (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <input id={id} readOnly value={value === 0 ? "" : String(value)} />
    </div>
  );
}

function MockupEditor({ templateId }: { templateId: number | null }) {
  const stored = templateId !== null;
  const navigate = useNavigate();
  const [state, dispatch] = useReducer(editorReducer, undefined, initialEditorState);
  const [busy, setBusy] = useState(false);

  useEffect(warmAppDataDir, []);

  useEffect(() => {
    if (templateId === null) return;
    let live = true;
    // Read through a call: the flag turns false from the cleanup while the photos are read.
    const stillLive = () => live;
    mockupService.get(templateId).then(async (template) => {
      if (!template || !live) return;
      dispatch({
        type: "fields",
        name: template.name,
        color: template.background_color,
        group: template.group_name,
      });
      const photos = await readablePhotos(parseFileList(template.mockup_files));
      if (!stillLive()) return;
      const boxes = reopenedBoxes(
        parseCropList(template.crop_coordinates),
        photos.map((p) => p !== null),
      );
      dispatch({
        type: "photosLoaded",
        files: photos.filter((p): p is File => p !== null).slice(0, SLOT_COUNT),
        boxes,
      });
    }, loggedAs("get_mockup_setting"));
    return () => {
      live = false;
    };
  }, [templateId]);

  const choosePhoto = async (slot: number) => {
    try {
      const picked = await dialog.open({ directory: false, multiple: false });
      if (typeof picked !== "string") return;
      // The slot keeps its photo: a file that is no picture (or cannot be read as one) cannot
      // take a design.
      const notImage = (cause: unknown) =>
        failureToast(
          T.notImageTitle,
          `${T.notImagePrefix}${baseName(picked)}${T.notImageJoin}${T.slot}${slot + 1}.`,
          cause,
        );
      let file: File;
      try {
        file = await readPhoto(picked);
      } catch (error) {
        logFailure("mockup photo", error);
        return notImage(error);
      }
      if (!(await isImage(file))) return notImage("");
      dispatch({ type: "photoChosen", slot, file });
    } catch (error) {
      logFailure("plugin:dialog|open", error);
    }
  };

  const onBoxChange = useCallback(
    (box: CropBox) => dispatch({ type: "boxChanged", slot: state.selected, box }),
    [state.selected],
  );

  const save = async () => {
    setBusy(true);
    let fields: TemplateFields;
    try {
      fields = await templateFields(state);
    } catch (error) {
      logFailure("mockup photo copy", error);
      setBusy(false);
      return;
    }
    const sent = stored ? mockupService.update(templateId, fields) : mockupService.create(fields);
    setBusy(false);
    try {
      const answer = await sent;
      if (stored) console.info("update_mockup", answer);
      else void navigate("/mockup_settings");
    } catch (error) {
      reportFailure(stored ? "update_mockup" : "create_mockup_setting", error, SAVE_FAILED);
    }
  };

  const box = state.boxes[state.selected] ?? untouchedBox();
  return (
    <Screen name={stored ? "mockup-edit" : "mockup-new"}>
      <h1 className="screen-heading">{stored ? state.name : T.newHeading}</h1>
      <div className="mockup-editor">
        <div className="mockup-side">
          <div className="field">
            <label className="field-label" htmlFor="mockup-name">
              {T.name}
            </label>
            <input
              id="mockup-name"
              value={state.name}
              onChange={(e) => dispatch({ type: "fields", name: e.target.value })}
              onKeyDown={onEnter(() => {
                // As the button, which is disabled while the photos are copied.
                if (!busy) void save();
              })}
            />
          </div>
          <div className="field">
            <span className="field-label">{stored ? T.storedColor : T.newColor}</span>
            <ColorPicker
              size="md"
              color={stored ? state.color : state.color.toLowerCase()}
              onChange={(color) => dispatch({ type: "fields", color })}
            />
          </div>
          <div className="field">
            <label className="field-label" htmlFor="mockup-group">
              {T.group}
            </label>
            <input
              id="mockup-group"
              value={state.group}
              onChange={(e) => dispatch({ type: "fields", group: e.target.value })}
            />
          </div>
          <div className="mockup-slots">
            {state.files.map((file, slot) => (
              <SlotRow
                key={slot}
                slot={slot}
                file={file}
                selected={slot === state.selected}
                onChoose={() => void choosePhoto(slot)}
                onEdit={() => dispatch({ type: "slotSelected", slot })}
              />
            ))}
          </div>
        </div>
        <div className="mockup-work">
          <div className="mockup-editing">{`${T.editingSlot}${state.selected + 1}${T.editingSize}`}</div>
          <CropCanvas key={state.view} photo={state.shown} box={box} onBoxChange={onBoxChange} />
          <div className="mockup-box-fields">
            <BoxNumber label={T.x} value={box.x} />
            <BoxNumber label={T.y} value={box.y} />
            <BoxNumber label={T.width} value={box.width} />
            <BoxNumber label={T.height} value={box.height} />
            {stored && <BoxNumber label={T.angle} value={box.angle} />}
          </div>
          <div className="buttons">
            <Button variant="primary" disabled={busy} onClick={() => void save()}>
              {busy ? T.saving : T.save}
            </Button>
          </div>
        </div>
      </div>
    </Screen>
  );
}

/** "/mockup_settings/new" and "/mockup_settings/:id": a fresh editor each time a route is opened. */
export function MockupEditorScreen() {
  const { id } = useParams();
  const { key } = useLocation();
  const templateId = id === undefined ? null : parseInt(id, 10);
  return (
    <MockupEditor
      key={key}
      templateId={templateId !== null && Number.isNaN(templateId) ? 0 : templateId}
    />
  );
}
