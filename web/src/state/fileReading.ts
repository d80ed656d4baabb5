import { useState } from "react";
import { newFileReading, type FileReading } from "../platform";

/**
 * The reading under which a screen shows files from the user's disk: taken when the screen
 * opens, and again each time `list` (the files' list as the screen last read it) is replaced.
 */
export function useFileReading(list?: unknown): FileReading {
  const [current, setCurrent] = useState(() => ({ list, reading: newFileReading() }));
  if (current.list === list) return current.reading;
  const next = { list, reading: newFileReading() };
  setCurrent(next);
  return next.reading;
}
