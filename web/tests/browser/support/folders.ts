// Folders made through the host's own import command, as the import screen makes them.
import type { AppSession } from "./session";

type Invoke = AppSession["invoke"];

/** One design per entry of `images`, titled "<note> 1", "<note> 2", …; answers the folder's id
 *  and its products. */
export async function importFolder<P>(
  invoke: Invoke,
  note: string,
  files: string,
  images: string[],
  color: string,
): Promise<[number, P[]]> {
  const id = await invoke<number>("import_designs", {
    import_name: note,
    import_path: files,
    design_params: images.map((image, i) => ({
      images: [image],
      title: `${note} ${i + 1}`,
      color,
    })),
    import_process_id: 0,
  });
  return [id, await invoke<P[]>("get_products_by_import_process", { import_process_id: id })];
}

/** A folder of `design` under each title, every product with a TeePublic listing tagged
 *  `supportingTags`; answers the folder's id and the product ids. */
export async function importTeepublicFolder(
  invoke: Invoke,
  options: {
    note: string;
    files: string;
    design: string;
    titles: string[];
    supportingTags: string;
  },
): Promise<[number, number[]]> {
  const { note, files, design, titles, supportingTags } = options;
  const id = await invoke<number>("import_designs", {
    import_name: note,
    import_path: files,
    import_process_id: 0,
    design_params: titles.map((title) => ({ images: [design], title, color: "#ffffff" })),
  });
  const products = await invoke<{ id: number }[]>("get_products_by_import_process", {
    import_process_id: id,
  });
  for (const p of products) {
    await invoke("create_teepublic_metadata", {
      product_id: p.id,
      title: `Listing ${p.id}`,
      description: "Soft tee",
      main_tag: "cat",
      supporting_tags: supportingTags,
      color: "#ffffff",
    });
  }
  return [id, products.map((p) => p.id)];
}
