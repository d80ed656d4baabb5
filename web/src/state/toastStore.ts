// The one transient notification: a toast list that never holds more than one entry.
// Showing a toast puts it first and drops every other at once.

export const DEFAULT_TOAST_DURATION_MS = 5_000;
const TOAST_LIMIT = 1;
/** How long a closed toast stays in the list so its closing can play out. */
const REMOVE_DELAY_MS = 1_000;

export interface ToastItem {
  id: string;
  title: string;
  description?: string;
  /** The technical reason, shown after the description in smaller type. */
  cause?: string;
  duration?: number;
  open: boolean;
}

export interface ToastInput {
  title: string;
  description?: string;
  cause?: string;
  duration?: number;
}

export interface ToastHandle {
  id: string;
  dismiss: () => void;
  update: (input: Partial<ToastInput>) => void;
}

type Listener = (toasts: ToastItem[]) => void;

let counter = 0;
let toasts: ToastItem[] = [];
const listeners = new Set<Listener>();

function publish(next: ToastItem[]): void {
  toasts = next;
  for (const listener of listeners) listener(toasts);
}

export function subscribeToasts(listener: Listener): () => void {
  listeners.add(listener);
  listener(toasts);
  return () => listeners.delete(listener);
}

export function dismissToast(id: string): void {
  publish(toasts.map((t) => (t.id === id ? { ...t, open: false } : t)));
  setTimeout(() => publish(toasts.filter((t) => t.id !== id || t.open)), REMOVE_DELAY_MS);
}

export function toast(input: ToastInput): ToastHandle {
  counter = (counter + 1) % Number.MAX_SAFE_INTEGER;
  const id = String(counter);
  publish([{ ...input, id, open: true }, ...toasts].slice(0, TOAST_LIMIT));
  return {
    id,
    dismiss: () => dismissToast(id),
    update: (change) => publish(toasts.map((t) => (t.id === id ? { ...t, ...change } : t))),
  };
}

/** The text of a failure as a command or the platform gave it. */
export function causeText(cause: unknown): string {
  if (typeof cause === "string") return cause;
  if (cause instanceof Error) return cause.message;
  try {
    // JSON.stringify answers undefined for undefined and for functions, whatever its type says.
    const json = JSON.stringify(cause) as string | undefined;
    return json ?? String(cause);
  } catch {
    return String(cause);
  }
}

/**
 * A failure told to the user: `title` (the screen's own wording), then in Vietnamese what did not
 * happen, and the technical cause last.
 */
export function failureToast(title: string, what: string, cause: unknown): ToastHandle {
  const text = causeText(cause);
  return toast({ title, description: what, ...(text !== "" ? { cause: text } : {}) });
}
