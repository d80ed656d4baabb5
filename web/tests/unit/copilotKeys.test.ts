import { afterEach, describe, expect, it } from "vitest";
import { CommandFailure, FakeTransport, setTransport } from "../../src/platform";
import { CopilotKeyWriter } from "../../src/screens/tools/merchSpreadsheet";

describe("Copilot key writes", () => {
  afterEach(() => setTransport(new FakeTransport()));

  it("go out one after another, so a slow or failed write never lands after a newer one", async () => {
    const stored: Record<string, string> = {};
    let releaseFirst!: () => void;
    let writes = 0;
    const fake = new FakeTransport({
      "plugin:secrets|set": async (a) => {
        writes += 1;
        if (writes === 1) await new Promise<void>((r) => (releaseFirst = r));
        if (a.value === "bad") throw new CommandFailure("locked");
        stored[a.name as string] = a.value as string;
      },
    });
    setTransport(fake);
    const writer = new CopilotKeyWriter();
    void writer.write("copilotkey1", "a");
    void writer.write("copilotkey1", "bad");
    const last = writer.write("copilotkey1", "abc");
    await new Promise((r) => setTimeout(r, 20));
    expect(fake.calls).toHaveLength(1);
    releaseFirst();
    await last;
    expect(fake.calls.map((c) => c.args.value)).toEqual(["a", "bad", "abc"]);
    expect(stored).toEqual({ copilotkey1: "abc" });
  });
});
