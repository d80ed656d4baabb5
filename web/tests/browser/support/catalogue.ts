// Another program holding the catalogue's write lock, as a second window or a backup tool can:
// every write of the host then waits out its busy time and fails with "database is locked",
// while reads go on (the catalogue is in WAL mode).
import { spawn } from "node:child_process";

export interface CatalogueLock {
  release(): Promise<void>;
}

/** Takes the write lock of the SQLite file and holds it until released. */
export async function lockCatalogue(databaseFile: string): Promise<CatalogueLock> {
  const holder = spawn("sqlite3", [databaseFile], { stdio: ["pipe", "pipe", "inherit"] });
  const ended = new Promise<void>((done) => holder.once("exit", () => done()));
  let out = "";
  const held = new Promise<void>((done, failed) => {
    holder.stdout.on("data", (chunk: Buffer) => {
      out += chunk.toString();
      if (out.includes("held")) done();
    });
    void ended.then(() => failed(new Error(`sqlite3 ended before it held the lock: ${out}`)));
  });
  holder.stdin.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
  await held;
  return {
    async release() {
      holder.stdin.end("ROLLBACK;\n.quit\n");
      await ended;
    },
  };
}
