import { useCallback, useEffect, useRef, useState } from "react";
import type { CommandLoader } from "../../frame/useCommand";
import { isAutoSaveOn, readStoreText, StoreKey, type StoreKeyName } from "../../platform/storeKeys";
import type { AIPromptState, PromtData } from "../../widgets/AIPromptContext";
import type { MetadataRow } from "./productService";
import { SaveQueue, type SaveOps } from "./saveQueue";

export interface MarketTabConfig {
  label: string;
  quietMs: number;
  promptKey: StoreKeyName;
  /** The stored prompt used when the tab's default prompt key gives no usable number. */
  fallbackPromptId: number;
  ops: SaveOps;
}

/** A stored prompt id as a number, or the fallback when it gives 0 or no number. */
export function promptIdOr(text: string, fallback: number): number {
  const id = parseInt(text, 10);
  return Number.isNaN(id) || id === 0 ? fallback : id;
}

export const textOf = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? String(value) : "";

export const integerOf = (value: string): number => {
  const n = parseInt(value, 10);
  return Number.isNaN(n) ? 0 : n;
};

/** A generated list of tags becomes one text; edited texts stay as they are. */
export const joinedText = (value: unknown, separator: string): string =>
  Array.isArray(value) ? value.join(separator) : textOf(value);

/**
 * The text a dialog or generated field puts into the tab: its own when it holds any, else the
 * tab's current one, so an empty field never erases what the seller wrote.
 */
export const filledOr = (value: unknown, current: string, separator = ","): string => {
  const text = joinedText(value, separator);
  return text === "" ? current : text;
};

/** Whether any of the fields holds text; with none, applying them changes and saves nothing. */
export const holdsAnyText = (data: PromtData, keys: readonly string[]): boolean =>
  keys.some((key) => joinedText(data[key], ",") !== "");

/**
 * What every marketplace tab shares: its row read (fields stay locked until it answered, so
 * loaded values never replace typed ones), the auto-save queue, the stored prompt choice, and
 * the busy states of generation and upload.
 */
export function useMarketTab(config: MarketTabConfig, productId: number, reader: CommandLoader<MetadataRow | null>,
  fill: (row: MetadataRow) => void) {
  const [queue] = useState(() => new SaveQueue(config.ops, config.quietMs, config.label));
  const [ready, setReady] = useState(false);
  const [aiPromptId, setAiPromptId] = useState("0");
  const [autoSave, setAutoSave] = useState("false");
  const [lastGenerated, setLastGenerated] = useState<PromtData>({});
  const [generating, setGenerating] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [dialogState, setDialogState] = useState<AIPromptState | null>(null);
  const fillRef = useRef(fill);
  fillRef.current = fill;

  useEffect(() => {
    if (ready || reader.isLoading) return;
    if (reader.error === null && reader.data) fillRef.current(reader.data);
    queue.setHasRow(reader.error === null && !!reader.data);
    setReady(true);
  }, [ready, reader.isLoading, reader.data, reader.error, queue]);

  // A save still waiting when the tab goes away is sent all the same.
  useEffect(() => () => queue.flush(), [queue]);

  const readStore = useCallback(async () => {
    try {
      const [flag, promptId] = await Promise.all([readStoreText(StoreKey.aiPromptAutoSave), readStoreText(config.promptKey)]);
      setAutoSave(flag);
      setAiPromptId(promptId);
      return { flag, promptId };
    } catch (error) {
      console.error("store", error);
      return null;
    }
  }, [config.promptKey]);

  useEffect(() => {
    void readStore();
  }, [readStore]);

  const generate = async (gen: (productId: number, promptId: number) => Promise<MetadataRow>): Promise<PromtData | null> => {
    setGenerating(true);
    try {
      const data = (await gen(productId, promptIdOr(aiPromptId, config.fallbackPromptId))) as PromtData;
      setLastGenerated(data);
      return data;
    } catch (error) {
      console.error(config.label, error);
      return null;
    } finally {
      setGenerating(false);
    }
  };

  // The dialog's starting state is made once as it opens: a later change of the tab must not
  // reset what the user edits in it.
  const openDialog = async (generated: PromtData = lastGenerated) => {
    const stored = await readStore();
    setDialogState({
      productId,
      isShowExpand: false,
      promtData: generated,
      isCheckAutoSave: isAutoSaveOn(stored?.flag ?? autoSave),
      aiPromptId: stored?.promptId ?? aiPromptId,
    });
  };
  const closeDialog = () => {
    setDialogState(null);
    void readStore();
  };

  const upload = async (send: () => Promise<unknown>) => {
    setUploading(true);
    try {
      await send();
    } catch (error) {
      console.error(config.label, error);
    } finally {
      setUploading(false);
    }
  };

  return {
    queue, ready, aiPromptId, autoSaveOn: isAutoSaveOn(autoSave), lastGenerated, generating, generate,
    dialogState, openDialog, closeDialog, uploading, upload,
  };
}
