// An AI answer takes seconds to come, and meanwhile the seller may type in the listing, leave
// it, or have the same editor show another listing. An answer therefore goes into an editor only
// while that editor still shows the listing it was asked for and nothing in the listing changed
// since the request. Any other answer is held for its listing, the seller is told, and every
// editor of that listing offers to apply it; it is never saved on its own.
import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore } from "react";
import { toast } from "../state/toastStore";
import { widgetTexts as T } from "./texts";
import type { ListingMarket } from "../listings/listings";

export type GeneratedTexts = Record<string, unknown>;

/** One listing, wherever it is edited: the product screen's tab and the folder's card share it. */
export const listingKey = (market: ListingMarket, productId: number): string =>
  `${market}:${productId}`;

/** What an answer is checked against: the listing asked for and its changes at that moment. */
export interface GenerationTicket {
  key: string;
  revision: number;
}

// Kept for the page's lifetime, beyond the editors, so that a listing opened again still knows.
const revisions = new Map<string, number>();
const held = new Map<string, GeneratedTexts>();
const listeners = new Set<() => void>();

const revisionOf = (key: string): number => revisions.get(key) ?? 0;

/** Counts a change the seller made to the listing's texts. */
export function noteListingChange(key: string): void {
  revisions.set(key, revisionOf(key) + 1);
}

/** The ticket of a generation asked for now. */
export function ticketFor(key: string): GenerationTicket {
  return { key, revision: revisionOf(key) };
}

/** Whether nothing in the ticket's listing changed since it was taken. */
export function unchangedSince(ticket: GenerationTicket): boolean {
  return revisionOf(ticket.key) === ticket.revision;
}

function publish(): void {
  for (const listener of listeners) listener();
}

/** Keeps the answer for its listing, replacing one held before, and tells the seller. */
export function holdAnswer(key: string, answer: GeneratedTexts): void {
  held.set(key, answer);
  publish();
  toast({ title: T.answerHeld, description: T.answerHeldWhat });
}

export function heldAnswer(key: string): GeneratedTexts | null {
  return held.get(key) ?? null;
}

/** Forgets the listing's held answer: applied, dismissed, or outdated by a newer one. */
export function dropHeldAnswer(key: string): void {
  if (held.delete(key)) publish();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** How an answer goes into the editor once it may. */
export interface Delivery {
  /** Puts the answer into the editor. */
  take: (answer: GeneratedTexts) => void;
  /**
   * The answer is only shown to the seller to confirm (a dialog), so text typed meanwhile does
   * not stop it; only leaving the listing does.
   */
  forReview?: boolean;
}

/**
 * The AI answers of the listing an editor shows. `apply` puts an answer into the editor and
 * saves it; it is the one of the editor's latest drawing when called.
 */
export function useGeneratedAnswers(
  market: ListingMarket,
  productId: number,
  apply: (answer: GeneratedTexts) => void,
) {
  const key = listingKey(market, productId);
  // The listing the editor shows now; null once it is gone.
  const shown = useRef<string | null>(null);
  useEffect(() => {
    shown.current = key;
    return () => {
      shown.current = null;
    };
  }, [key]);
  const applyRef = useRef(apply);
  applyRef.current = apply;

  const waiting = useSyncExternalStore(
    subscribe,
    useCallback(() => heldAnswer(key), [key]),
  );

  /** Marks a change typed or chosen by the seller. */
  const changed = useCallback(() => noteListingChange(key), [key]);

  /** Taken just before the generate command is sent. */
  const request = useCallback(() => ticketFor(key), [key]);

  /**
   * Hands the answer to the editor when it may have it, else holds it. Answers whether the
   * editor took it.
   */
  const deliver = useCallback(
    (ticket: GenerationTicket, answer: GeneratedTexts, delivery?: Delivery): boolean => {
      const fits =
        shown.current === ticket.key && (delivery?.forReview === true || unchangedSince(ticket));
      if (!fits) {
        holdAnswer(ticket.key, answer);
        return false;
      }
      // A newer answer outdates one held before.
      dropHeldAnswer(ticket.key);
      (delivery?.take ?? applyRef.current)(answer);
      return true;
    },
    [],
  );

  /** Applies the held answer at the seller's word. */
  const applyHeld = useCallback(() => {
    const answer = heldAnswer(key);
    if (answer === null) return;
    dropHeldAnswer(key);
    applyRef.current(answer);
  }, [key]);

  const dismissHeld = useCallback(() => dropHeldAnswer(key), [key]);

  return useMemo(
    () => ({ waiting, changed, request, deliver, applyHeld, dismissHeld }),
    [waiting, changed, request, deliver, applyHeld, dismissHeld],
  );
}

export type GeneratedAnswers = ReturnType<typeof useGeneratedAnswers>;
