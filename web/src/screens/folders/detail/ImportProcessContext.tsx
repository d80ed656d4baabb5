import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import { invoke } from "../../../platform";
import { ListingSaveQueues } from "../../../listings/listingSaves";
import {
  EMPTY_IMPORT_PROCESS,
  type FolderProduct,
  type ImportProcessRecord,
  type ListingTexts,
  type MetadataRow,
} from "./model";
import { logFailure } from "../../../state/failures";

export interface ImportProcessState {
  importProcess: ImportProcessRecord;
  products: FolderProduct[];
  originProducts: FolderProduct[];
  productMetadata: MetadataRow[];
  originProductMetadata: MetadataRow[];
  generatingMetadata: boolean;
  numberOfMerchUploadProduct: number;
  numberOfTeepublicUploadProduct: number;
  numberOfRedbubbleUploadProduct: number;
  numberOfTiktokUploadProduct: number;
}

const INITIAL_STATE: ImportProcessState = {
  importProcess: EMPTY_IMPORT_PROCESS,
  products: [],
  originProducts: [],
  productMetadata: [],
  originProductMetadata: [],
  generatingMetadata: false,
  numberOfMerchUploadProduct: 0,
  numberOfTeepublicUploadProduct: 0,
  numberOfRedbubbleUploadProduct: 0,
  numberOfTiktokUploadProduct: 0,
};

/** What a card learned from a save or a toggle, written into the rows so a redraw keeps it. */
export interface RowChange {
  metadata?: Partial<ListingTexts>;
  name?: string;
  flags?: Partial<
    Pick<
      MetadataRow,
      "merch_uploaded" | "teepublic_uploaded" | "redbubble_uploaded" | "tiktokshop_uploaded"
    >
  >;
}

interface ImportProcessValue {
  importProcessId: number;
  state: ImportProcessState;
  loadImportProcess: () => Promise<void>;
  loadProducts: () => Promise<void>;
  setRows: (rows: MetadataRow[]) => void;
  setShownRows: (rows: MetadataRow[]) => void;
  changeRow: (productId: number, change: RowChange) => void;
  setGeneratingMetadata: (on: boolean) => void;
  /** The folder's queue of listing saves; it outlives the cards that fill it. */
  saves: ListingSaveQueues;
}

const ImportProcessContext = createContext<ImportProcessValue | null>(null);

const countFlag = (products: FolderProduct[], flag: keyof FolderProduct) =>
  products.filter((p) => p[flag] === true).length;

function applyChange(rows: MetadataRow[], productId: number, change: RowChange): MetadataRow[] {
  return rows.map((row) =>
    row.id !== productId
      ? row
      : {
          ...row,
          ...change.flags,
          name: change.name ?? row.name,
          metadata: { ...row.metadata, ...change.metadata } as ListingTexts,
        },
  );
}

/** The state of one folder, shared by the detail screen and its panels. */
export function ImportProcessProvider({
  importProcessId,
  children,
}: {
  importProcessId: number;
  children: ReactNode;
}) {
  const [state, setState] = useState<ImportProcessState>(INITIAL_STATE);
  const [saves] = useState(() => new ListingSaveQueues());

  const loadImportProcess = useCallback(async () => {
    try {
      const record = await invoke("get_import_process", {
        import_process_id: importProcessId,
      });
      if (record) setState((s) => ({ ...s, importProcess: record }));
    } catch (error) {
      logFailure("get_import_process", error);
    }
  }, [importProcessId]);

  const loadProducts = useCallback(async () => {
    try {
      const list = await invoke("get_products_by_import_process", {
        import_process_id: importProcessId,
      });
      const products = Array.isArray(list) ? list : [];
      setState((s) => ({
        ...s,
        products,
        originProducts: products,
        numberOfMerchUploadProduct: countFlag(products, "merch_uploaded"),
        numberOfTeepublicUploadProduct: countFlag(products, "teepublic_uploaded"),
        numberOfRedbubbleUploadProduct: countFlag(products, "redbubble_uploaded"),
        numberOfTiktokUploadProduct: countFlag(products, "tiktokshop_uploaded"),
      }));
    } catch (error) {
      logFailure("get_products_by_import_process", error);
    }
  }, [importProcessId]);

  const setRows = useCallback(
    (rows: MetadataRow[]) =>
      setState((s) => ({ ...s, productMetadata: rows, originProductMetadata: rows })),
    [],
  );
  const setShownRows = useCallback(
    (rows: MetadataRow[]) => setState((s) => ({ ...s, productMetadata: rows })),
    [],
  );
  const changeRow = useCallback(
    (productId: number, change: RowChange) =>
      setState((s) => ({
        ...s,
        productMetadata: applyChange(s.productMetadata, productId, change),
        originProductMetadata: applyChange(s.originProductMetadata, productId, change),
      })),
    [],
  );
  const setGeneratingMetadata = useCallback(
    (on: boolean) => setState((s) => ({ ...s, generatingMetadata: on })),
    [],
  );

  const value = useMemo(
    () => ({
      importProcessId,
      state,
      loadImportProcess,
      loadProducts,
      setRows,
      setShownRows,
      changeRow,
      setGeneratingMetadata,
      saves,
    }),
    [
      saves,
      importProcessId,
      state,
      loadImportProcess,
      loadProducts,
      setRows,
      setShownRows,
      changeRow,
      setGeneratingMetadata,
    ],
  );
  return <ImportProcessContext.Provider value={value}>{children}</ImportProcessContext.Provider>;
}

export function useImportProcess(): ImportProcessValue {
  const value = useContext(ImportProcessContext);
  if (!value) throw new Error("useImportProcess must be used within an ImportProcessProvider");
  return value;
}
