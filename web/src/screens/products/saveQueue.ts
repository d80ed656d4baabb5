// Auto-save of one marketplace tab. Saves go out one after another, so a save made while a
// create is unanswered waits for it and then updates the row the create made instead of
// creating a second one.
import type { Args } from "../../platform";

export interface SaveOps {
  create: (args: Args) => Promise<unknown>;
  update: (args: Args) => Promise<unknown>;
}

export class SaveQueue {
  private hasRow = false;
  private chain: Promise<void> = Promise.resolve();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private scheduled: Args | null = null;

  constructor(
    private readonly ops: SaveOps,
    private readonly quietMs: number,
    private readonly label: string,
  ) {}

  /** Whether the product has a row for this marketplace, as its read answered. */
  setHasRow(hasRow: boolean): void {
    this.hasRow = hasRow;
  }

  /** Saves `args` once no further change came for the quiet time. */
  schedule(args: Args): void {
    this.scheduled = args;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => this.flush(), this.quietMs);
  }

  /** Saves at once; a save still scheduled is dropped, since `args` carries the newer state. */
  saveNow(args: Args): void {
    this.cancelScheduled();
    this.enqueue(args);
  }

  /** Sends a scheduled save now (the tab is going away). */
  flush(): void {
    const args = this.scheduled;
    this.cancelScheduled();
    if (args !== null) this.enqueue(args);
  }

  private cancelScheduled(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.scheduled = null;
  }

  private enqueue(args: Args): void {
    this.chain = this.chain.then(() => this.send(args));
  }

  private async send(args: Args): Promise<void> {
    try {
      if (this.hasRow) {
        await this.ops.update(args);
      } else {
        await this.ops.create(args);
        this.hasRow = true;
      }
    } catch (error) {
      console.error(this.label, error);
    }
  }
}
