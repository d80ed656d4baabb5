// Saves of one listing go out one after another. A save made while the listing's create is
// still unanswered waits for it, then updates the record the create made instead of creating
// a second one.
import { invokeNamed, type Args } from "../platform";
import { reportFailure, SAVE_FAILED } from "../state/failures";
import type { ListingCommands } from "./listings";

/** The id a save answered with, or 0 when the answer names none. */
const answeredId = (answer: unknown): number => {
  const id = (answer as { id?: unknown } | null | undefined)?.id;
  return typeof id === "number" ? id : 0;
};

export class ListingSaveQueue {
  private chain: Promise<void> = Promise.resolve();
  private stored = false;
  private recordId = 0;

  /** `label` names a failed save in the log; without it the failed command does. */
  constructor(
    private readonly commands: Pick<ListingCommands, "create" | "update">,
    private readonly label?: string,
  ) {}

  /** Whether the listing has a stored record, as its read answered. */
  setStored(stored: boolean): void {
    this.stored = stored;
  }

  /**
   * Queues a save of `args`. `knownId` is the record id the caller holds (0 for none); once the
   * save has answered, `onSaved` gets the stored record's id (0 when no answer named one).
   */
  save(args: Args, knownId = 0, onSaved?: (recordId: number) => void): Promise<void> {
    const next = this.chain.then(() => this.send(args, knownId, onSaved));
    this.chain = next;
    return next;
  }

  private async send(
    args: Args,
    knownId: number,
    onSaved?: (recordId: number) => void,
  ): Promise<void> {
    const known = this.recordId || knownId;
    const cmd = this.stored || known !== 0 ? this.commands.update : this.commands.create;
    try {
      const id = answeredId(await invokeNamed(cmd, args)) || known;
      this.stored = true;
      if (id !== 0) this.recordId = id;
      onSaved?.(id);
    } catch (error) {
      // The fields keep what was typed; the seller is told that the catalogue still holds the old.
      reportFailure(this.label ?? cmd, error, SAVE_FAILED);
    }
  }
}

/** The save queues of many listings, one for each listing key; they outlive the views that fill them. */
export class ListingSaveQueues {
  private readonly queues = new Map<string, ListingSaveQueue>();

  of(commands: Pick<ListingCommands, "create" | "update">, productId: number): ListingSaveQueue {
    const key = `${commands.create}:${productId}`;
    let queue = this.queues.get(key);
    if (!queue) {
      queue = new ListingSaveQueue(commands);
      this.queues.set(key, queue);
    }
    return queue;
  }
}
