import { useCallback, useEffect, useRef, useState } from "react";
import { logFailure, useBusyAttempt } from "../../state/failures";
import { toast } from "../../state/toastStore";
import { invokeNamed, type Args } from "../../platform";
import { productsTexts as T } from "./texts";
import { isAutoSaveOn, readStoreText, StoreKey, type StoreKeyName } from "../../platform/storeKeys";
import type { AIPromptState, PromptTexts } from "../../listings/AIPromptContext";
import { aiTexts, type ProductListingSchema } from "../../listings/listings";
import { usableGeneration } from "../../widgets/generatedTexts";
import { ListingSaveQueue } from "../../listings/listingSaves";
import { usePendingWork } from "../../listings/pendingWork";
import { useListingRecord, type MetadataRow } from "./productService";

export interface MarketTabConfig {
  /** The listing the tab edits; its prompt id is used when the tab's prompt key gives no usable number. */
  schema: ProductListingSchema;
  /** Names the tab's failures in the log. */
  label: string;
  quietMs: number;
  promptKey: StoreKeyName;
  /** Separators of generated lists, by text, where a text joins them otherwise than with ",". */
  separators?: Readonly<Record<string, string>>;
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
export const holdsAnyText = (data: PromptTexts, keys: readonly string[]): boolean =>
  keys.some((key) => joinedText(data[key], ",") !== "");

/**
 * The tab's texts with a dialog's or generation's texts put in, or null when they hold no text
 * at all. Fields the listing does not name stay as they are.
 */
export function appliedTexts<F extends Readonly<Record<string, string>>>(
  config: MarketTabConfig,
  current: F,
  data: PromptTexts,
): F | null {
  const { schema, separators = {} } = config;
  if (
    !holdsAnyText(
      data,
      schema.fields.map((f) => f.ai),
    )
  )
    return null;
  return {
    ...current,
    ...aiTexts(schema, data, (value, f) =>
      filledOr(value, current[f.key] ?? "", separators[f.key]),
    ),
  };
}

/**
 * What every marketplace tab shares: its row read (fields stay locked until it answered, so
 * loaded values never replace typed ones), the auto-save queue, the stored prompt choice, and
 * the busy states of generation and upload.
 */
export function useMarketTab(
  config: MarketTabConfig,
  productId: number,
  fill: (row: MetadataRow) => void,
) {
  const { schema } = config;
  const reader = useListingRecord(schema, productId);
  const [queue] = useState(() => new ListingSaveQueue(schema.commands, config.label));
  // A save still waiting when the tab goes away is sent all the same.
  const pending = usePendingWork(config.quietMs);
  const [ready, setReady] = useState(false);
  const [aiPromptId, setAiPromptId] = useState("0");
  const [autoSave, setAutoSave] = useState("false");
  const [lastGenerated, setLastGenerated] = useState<PromptTexts>({});
  const [generating, runGenerate] = useBusyAttempt();
  const [uploading, runUpload] = useBusyAttempt();
  const [dialogState, setDialogState] = useState<AIPromptState | null>(null);
  const fillRef = useRef(fill);
  fillRef.current = fill;

  useEffect(() => {
    if (ready || reader.isLoading) return;
    if (reader.error === null && reader.data) fillRef.current(reader.data);
    queue.setStored(reader.error === null && !!reader.data);
    setReady(true);
  }, [ready, reader.isLoading, reader.data, reader.error, queue]);

  /** Saves `args` once no further change came for the quiet time. */
  const schedule = (args: Args) => pending.schedule(() => void queue.save(args));
  /** Saves at once; a save still scheduled is dropped, since `args` carries the newer state. */
  const saveNow = (args: Args) => {
    pending.cancel();
    void queue.save(args);
  };

  const readStore = useCallback(async () => {
    try {
      const [flag, promptId] = await Promise.all([
        readStoreText(StoreKey.aiPromptAutoSave),
        readStoreText(config.promptKey),
      ]);
      setAutoSave(flag);
      setAiPromptId(promptId);
      return { flag, promptId };
    } catch (error) {
      logFailure("store", error);
      return null;
    }
  }, [config.promptKey]);

  useEffect(() => {
    void readStore();
  }, [readStore]);

  const generate = async (): Promise<PromptTexts | null> => {
    const answer = await runGenerate(config.label, () =>
      invokeNamed(schema.commands.generate, {
        product_id: productId,
        ai_prompt_id: promptIdOr(aiPromptId, schema.promptId),
        additional_info: "",
      }),
    );
    if (!answer.ok) return null;
    const usable = usableGeneration(schema, answer.value);
    if (usable === null) return null;
    const texts = usable as PromptTexts;
    setLastGenerated(texts);
    return texts;
  };

  // The dialog's starting state is made once as it opens: a later change of the tab must not
  // reset what the user edits in it.
  const openDialog = async (generated: PromptTexts = lastGenerated) => {
    const stored = await readStore();
    setDialogState({
      productId,
      isShowExpand: false,
      promptTexts: generated,
      isCheckAutoSave: isAutoSaveOn(stored?.flag ?? autoSave),
      aiPromptId: stored?.promptId ?? aiPromptId,
    });
  };
  const closeDialog = () => {
    setDialogState(null);
    void readStore();
  };

  // The upload answers null only when the server took this product; every other ending is a
  // failure that says why, so a mark left by an earlier upload is never read as this outcome.
  const upload = async (args: Args) => {
    const sent = await runUpload(config.label, () => invokeNamed(schema.commands.upload, args), {
      title: T.uploadFailed,
      what: T.uploadFailedWhat,
    });
    if (sent.ok) toast({ title: T.uploadDone });
  };

  return {
    schedule,
    saveNow,
    ready,
    aiPromptId,
    autoSaveOn: isAutoSaveOn(autoSave),
    lastGenerated,
    generating,
    generate,
    dialogState,
    openDialog,
    closeDialog,
    uploading,
    upload,
  };
}
