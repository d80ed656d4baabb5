// Template photos: read from the user's disk through the shell's local-file display and
// copied into the application data directory, where the renderer reads them.
import { convertFileSrc, fs, newFileReading, path } from "../../platform";
import { baseName, extensionOf } from "./cropList";
import { loggedAs } from "../../state/failures";

let appDataDir: Promise<string> | undefined;

/** Read once; a failed read is tried again on the next save. */
function dataDir(): Promise<string> {
  appDataDir ??= path.appDataDir().catch((error: unknown) => {
    appDataDir = undefined;
    throw error;
  });
  return appDataDir;
}

/** The file at `filePath` as data named after its last part, or an error when it cannot be read. */
export async function readPhoto(filePath: string): Promise<File> {
  const res = await fetch(convertFileSrc(filePath, newFileReading()));
  if (!res.ok) throw new Error(`cannot read ${filePath}: HTTP ${res.status}`);
  const blob = await res.blob();
  return new File([blob], baseName(filePath), { type: blob.type || "image/png" });
}

/** Whether the web view can draw the file as a picture; a text or any other file cannot. */
export async function isImage(file: File): Promise<boolean> {
  try {
    const bitmap = await createImageBitmap(file);
    bitmap.close();
    return true;
  } catch {
    return false;
  }
}

async function base64Of(file: File): Promise<string> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk)
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  return btoa(binary);
}

/** Writes the photo's bytes under a new UUID name with its own extension; answers the stored path. */
export async function storePhoto(file: File): Promise<string> {
  const [dir, data] = await Promise.all([dataDir(), base64Of(file)]);
  const name = `${crypto.randomUUID()}.${extensionOf(file.name)}`;
  await fs.writeFile(name, data);
  return dir + name;
}

/** Reads the directory's path when an editor opens, so a save does not wait for it. */
export function warmAppDataDir(): void {
  dataDir().catch(loggedAs("plugin:path|app_data_dir"));
}
