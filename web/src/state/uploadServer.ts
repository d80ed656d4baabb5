// The local upload server's status as every screen reads it; the window frame runs the watchdog
// that keeps it current.
import { createContext, useContext } from "react";

export interface UploadServerStatus {
  uploadAPIAvailable: boolean;
  startingServer: boolean;
  failedAttempts: number;
}

export const INITIAL_UPLOAD_STATUS: UploadServerStatus = {
  uploadAPIAvailable: false,
  startingServer: true,
  failedAttempts: 0,
};

export const UploadServerContext = createContext<UploadServerStatus>(INITIAL_UPLOAD_STATUS);

export function useUploadServerStatus(): UploadServerStatus {
  return useContext(UploadServerContext);
}
