// Saves of listing texts, one after another for each product: a save that comes while the
// product's create is unanswered waits for it and then updates the created record.
import { invoke } from "../../../platform";
import type { ListingKind } from "./listings";
import type { ListingTexts } from "./model";

export class ListingSaves {
  private readonly chains = new Map<string, Promise<void>>();
  private readonly recordIds = new Map<string, number>();

  /** Queues a save of `texts`; `onSaved` gets the stored record's id once it has answered. */
  save(kind: ListingKind, productId: number, texts: ListingTexts, onSaved: (recordId: number) => void): Promise<void> {
    const key = `${kind.create}:${productId}`;
    const previous = this.chains.get(key) ?? Promise.resolve();
    const next = previous.then(async () => {
      const known = this.recordIds.get(key) ?? texts.id;
      const cmd = known ? kind.update : kind.create;
      try {
        const answer = await invoke<{ id?: unknown } | null>(cmd, { product_id: productId, ...kind.saveArgs(texts) });
        const id = typeof answer?.id === "number" ? answer.id : known;
        if (id) this.recordIds.set(key, id);
        onSaved(id);
      } catch (error) {
        console.error(cmd, error);
      }
    });
    this.chains.set(key, next);
    return next;
  }
}
