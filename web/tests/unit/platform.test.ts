import { afterEach, describe, expect, it, vi } from "vitest";
import {
  CommandFailure,
  convertFileSrc,
  newFileReading,
  FakeTransport,
  invoke,
  invokeNamed,
  setTransport,
  type CommandName,
} from "../../src/platform";
import { readCopilotKey, readStoreText, StoreKey } from "../../src/platform/storeKeys";

function fakeStore(initial: Record<string, unknown>, secretsInitial: Record<string, string> = {}) {
  const data = { ...initial };
  const secrets = { ...secretsInitial };
  const fake = new FakeTransport({
    "plugin:store|get": (a) => data[a.key as string] ?? null,
    "plugin:store|set": (a) => void (data[a.key as string] = a.value),
    "plugin:store|delete": (a) => Reflect.deleteProperty(data, a.key as string),
    "plugin:store|save": () => null,
    "plugin:secrets|get": (a) => secrets[a.name as string] ?? null,
    "plugin:secrets|set": (a) => void (secrets[a.name as string] = a.value as string),
  });
  setTransport(fake);
  return { fake, data, secrets };
}

describe("command client", () => {
  afterEach(() => setTransport(new FakeTransport()));

  it("resolves with the answer and rejects with the error value as given", async () => {
    const fake = new FakeTransport({
      ping: () => "pong",
      get_product: () => {
        throw new CommandFailure("Record not found");
      },
    });
    setTransport(fake);
    await expect(invokeNamed("ping", { a: 1 })).resolves.toBe("pong");
    await expect(invoke("get_product", { product_id: 9 })).rejects.toBe("Record not found");
    await expect(invokeNamed("nope" as CommandName)).rejects.toBe("command nope not found");
    expect(fake.calls).toEqual([
      { cmd: "ping", args: { a: 1 } },
      { cmd: "get_product", args: { product_id: 9 } },
      { cmd: "nope", args: {} },
    ]);
  });

  it("addresses local files through the page's own origin, as read at one reading", () => {
    expect(convertFileSrc("/home/u/Designs/áo #1.png", "r1")).toBe(
      "/__file/%2Fhome%2Fu%2FDesigns%2F%C3%A1o%20%231.png?v=r1",
    );
  });

  it("gives each reading addresses of its own, so a file read again is loaded again", () => {
    const [first, second] = [newFileReading(), newFileReading()];
    expect(first).not.toBe(second);
    expect(convertFileSrc("/d/a.png", first, 36)).not.toBe(convertFileSrc("/d/a.png", second, 36));
    expect(convertFileSrc("/d/a.png", first)).not.toBe(convertFileSrc("/d/a.png", second));
    expect(convertFileSrc("/d/a.png", first, 36)).toBe(convertFileSrc("/d/a.png", first, 36));
  });

  it.each([
    // drawn size, pixel ratio, size asked
    [36, 1, 36],
    [36, 2, 72],
    [209, 1.25, 262],
    [40, 0, 40], // no ratio known: one pixel per CSS pixel
  ])("asks for a thumbnail covering %i CSS pixels at ratio %d", (drawn, ratio, asked) => {
    vi.stubGlobal("window", { devicePixelRatio: ratio });
    expect(convertFileSrc("/d/a?b.png", "r2", drawn)).toBe(
      `/__file/%2Fd%2Fa%3Fb.png?size=${asked}&v=r2`,
    );
    vi.unstubAllGlobals();
  });
});

describe("store file keys", () => {
  it.each([
    [StoreKey.folderDisplay, undefined, "note-asc"],
    [StoreKey.folderDisplay, "id-desc", "id-desc"],
    [StoreKey.displayProductsList, undefined, "DISPLAY_PRODUCT_LIST"],
    [StoreKey.aiPromptAutoSave, undefined, "false"],
    [StoreKey.merchAiPromptDefaultId, undefined, "0"],
    [StoreKey.teePublicAiPromptDefaultId, 7, "0"],
    [StoreKey.redbubbleAiPromptDefaultId, "3", "3"],
  ])("%s stored as %j reads %j", async (key, stored, expected) => {
    fakeStore(stored === undefined ? {} : { [key]: stored });
    await expect(readStoreText(key)).resolves.toBe(expected);
  });

  it("moves a clear Copilot key left in the store file into the credential store", async () => {
    const { data, secrets } = fakeStore({ copilotkey2: "sk-old" });
    await expect(readCopilotKey("copilotkey2")).resolves.toBe("sk-old");
    expect(secrets.copilotkey2).toBe("sk-old");
    expect(data.copilotkey2).toBeUndefined();
    await expect(readCopilotKey("copilotkey3")).resolves.toBe("");
  });
});
