// Records the folder detail screen reads, and the per-marketplace facts of its listing views.
import type { Image, ImportProcess, ProductWithImages } from "../../../platform";
import type { ProductListDisplay } from "../../../platform/storeKeys";

/** The folder's fields the detail screen reads. */
export type ImportProcessRecord = Pick<
  ImportProcess,
  | "id"
  | "note"
  | "import_path"
  | "merch_uploaded_antidetect_profile_id"
  | "teepublic_uploaded_antidetect_profile_id"
  | "uploading_merch"
  | "uploading_teepublic"
  | "upload_merch_setting_id"
  | "mockup_group_name"
  | "mockup_id"
  | "mockup_output_folder"
  | "number_of_upload_product"
>;

export const EMPTY_IMPORT_PROCESS: ImportProcessRecord = {
  id: 0,
  note: "",
  import_path: "",
  merch_uploaded_antidetect_profile_id: null,
  teepublic_uploaded_antidetect_profile_id: null,
  uploading_merch: false,
  uploading_teepublic: false,
  upload_merch_setting_id: null,
  mockup_group_name: "",
  mockup_id: 0,
  mockup_output_folder: "",
  number_of_upload_product: 0,
};

export type ProductImage = Image;

/** A product of the folder as its list answers it: the product's fields and its images. */
export type FolderProduct = ProductWithImages;

/** Listing texts of one marketplace as a card edits them; `id` is the stored record's, 0 when none. */
export type ListingTexts = { id: number } & Record<string, string | number>;

export interface MetadataRow {
  id: number;
  name: string;
  link: string;
  designColor: string | null;
  merch_uploaded?: boolean;
  teepublic_uploaded?: boolean;
  redbubble_uploaded?: boolean;
  tiktokshop_uploaded?: boolean;
  metadata: ListingTexts;
  images?: ProductImage[];
}

export type MetadataDisplay = Exclude<ProductListDisplay, "DISPLAY_PRODUCT_LIST">;

export type { AntidetectProfile, MerchUploadSetting } from "../../../platform";
