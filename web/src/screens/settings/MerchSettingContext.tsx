import { createContext, useContext, useMemo, useRef, useState, type ReactNode } from "react";

export type MerchView = "list" | "detail";

interface MerchSettingValue {
  view: MerchView;
  /** The template the editor shows; 0 for a new one. */
  id: number;
  openEditor: (id: number) => void;
  showList: () => void;
  /** The last save still on its way; the list waits for it so it shows what was saved. */
  pendingSave: () => Promise<unknown>;
  trackSave: (save: Promise<unknown>) => void;
}

const MerchSettingContext = createContext<MerchSettingValue | null>(null);

export function MerchSettingProvider({ children }: { children: ReactNode }) {
  const [view, setView] = useState<MerchView>("list");
  const [id, setId] = useState(0);
  const lastSave = useRef<Promise<unknown>>(Promise.resolve());
  const value = useMemo<MerchSettingValue>(
    () => ({
      view,
      id,
      openEditor: (templateId) => {
        setId(templateId);
        setView("detail");
      },
      showList: () => {
        setId(0);
        setView("list");
      },
      pendingSave: () => lastSave.current,
      trackSave: (save) => {
        lastSave.current = save.catch(() => undefined);
      },
    }),
    [view, id],
  );
  return <MerchSettingContext.Provider value={value}>{children}</MerchSettingContext.Provider>;
}

export function useMerchSetting(): MerchSettingValue {
  const value = useContext(MerchSettingContext);
  if (!value) throw new Error("useMerchSetting must be used within a MerchSettingProvider");
  return value;
}
