import { afterEach, describe, expect, it, vi } from "vitest";
import {
  CommandFailure,
  FakeTransport,
  setTransport,
  type Args,
  type CommandName,
} from "../../src/platform";
import { ListingSaveQueue } from "../../src/listings/listingSaves";

// Stand-in names, unknown to the table: the fake transport answers them.
const COMMANDS = { create: "create_x" as CommandName, update: "update_x" as CommandName };

interface Case {
  name: string;
  /** What the listing's read answered. */
  stored?: boolean;
  /** The record id the caller holds at each save. */
  knownIds: [number, number];
  /** How the create answers: a record, a record without id, or a failure. */
  create: "record" | "no id" | "fails";
  sent: string[];
  savedIds: number[];
}

const CASES: Case[] = [
  {
    name: "a save made while the create is unanswered updates what the create made",
    knownIds: [0, 0],
    create: "record",
    sent: ["create_x:a", "update_x:b"],
    savedIds: [7, 7],
  },
  {
    name: "a listing the read found is updated",
    stored: true,
    knownIds: [0, 0],
    create: "record",
    sent: ["update_x:a", "update_x:b"],
    savedIds: [7, 7],
  },
  {
    name: "a record id the caller holds is updated",
    knownIds: [3, 3],
    create: "record",
    sent: ["update_x:a", "update_x:b"],
    savedIds: [7, 7],
  },
  {
    name: "a create answered without an id still made the record",
    knownIds: [0, 0],
    create: "no id",
    sent: ["create_x:a", "update_x:b"],
    savedIds: [0, 7],
  },
  {
    name: "a failed create is tried again by the next save",
    knownIds: [0, 0],
    create: "fails",
    sent: ["create_x:a", "create_x:b"],
    savedIds: [],
  },
];

describe("listing save queue", () => {
  afterEach(() => {
    setTransport(new FakeTransport());
    vi.restoreAllMocks();
  });

  it.each(CASES)("$name", async ({ stored, knownIds, create, sent, savedIds }) => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    let answerCreate: () => void = () => {};
    const createAnswered = new Promise<void>((resolve) => (answerCreate = resolve));
    const order: string[] = [];
    const record = (cmd: string) => async (args: Args) => {
      order.push(`${cmd}:${String(args.title)}`);
      if (cmd === "create_x") {
        await createAnswered;
        if (create === "fails") throw new CommandFailure("database is locked");
        return create === "record" ? { id: 7 } : {};
      }
      return { id: 7 };
    };
    setTransport(new FakeTransport({ create_x: record("create_x"), update_x: record("update_x") }));

    const queue = new ListingSaveQueue(COMMANDS);
    if (stored) queue.setStored(true);
    const saved: number[] = [];
    const first = queue.save({ title: "a" }, knownIds[0], (id) => saved.push(id));
    const second = queue.save({ title: "b" }, knownIds[1], (id) => saved.push(id));
    // While the create is unanswered, nothing else goes out.
    await new Promise((resolve) => setTimeout(resolve, 10));
    if (sent[0]?.startsWith("create_x")) expect(order).toEqual(sent.slice(0, 1));
    answerCreate();
    await Promise.all([first, second]);

    expect(order).toEqual(sent);
    expect(saved).toEqual(savedIds);
    expect(logged).toHaveBeenCalledTimes(create === "fails" ? 2 : 0);
  });
});
