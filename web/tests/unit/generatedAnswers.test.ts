import { describe, expect, it } from "vitest";
import {
  dropHeldAnswer,
  heldAnswer,
  holdAnswer,
  listingKey,
  noteListingChange,
  ticketFor,
  unchangedSince,
} from "../../src/widgets/generatedAnswers";

describe("AI answers and the listing they were asked for", () => {
  it("a ticket outlives changes to other listings, not to its own", () => {
    const asked = listingKey("merch", 7);
    const ticket = ticketFor(asked);
    for (const other of [listingKey("teepublic", 7), listingKey("merch", 8)])
      noteListingChange(other);
    expect(unchangedSince(ticket)).toBe(true);
    noteListingChange(asked);
    expect(unchangedSince(ticket)).toBe(false);
    // A ticket taken after the change holds again.
    expect(unchangedSince(ticketFor(asked))).toBe(true);
  });

  it("holds one answer per listing, the newest, until it is dropped", () => {
    const key = listingKey("redbubble", 3);
    holdAnswer(key, { title: "first" });
    holdAnswer(key, { title: "second" });
    expect(heldAnswer(key)).toEqual({ title: "second" });
    expect(heldAnswer(listingKey("redbubble", 4))).toBeNull();
    dropHeldAnswer(key);
    expect(heldAnswer(key)).toBeNull();
  });
});
