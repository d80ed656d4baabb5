// Records the folder detail screen reads, and the per-marketplace facts of its listing views.
import type { ProductListDisplay } from "../../../platform/storeKeys";
import type { ProductRow } from "../../../widgets/ProductTable";

export interface ImportProcessRecord {
  id: number;
  note: string | null;
  import_path: string;
  merch_uploaded_antidetect_profile_id: number | null;
  teepublic_uploaded_antidetect_profile_id: number | null;
  uploading_merch: boolean;
  uploading_teepublic: boolean;
  upload_merch_setting_id: number | null;
  mockup_group_name: string;
  mockup_id: number;
  mockup_output_folder: string;
  number_of_upload_product: number;
  [field: string]: unknown;
}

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

export interface ProductImage {
  id: number;
  product_id: number;
  url: string;
  is_featured: boolean | null;
}

/** A product of the folder as its list answers it: the table's fields, the watermark flag and images. */
export interface FolderProduct extends ProductRow {
  removed_watermark: boolean | null;
  images: ProductImage[];
  [field: string]: unknown;
}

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

export interface AntidetectProfile {
  id: number;
  name: string | null;
  antidetect_profile_id: string | null;
  [field: string]: unknown;
}

export interface MerchUploadSetting {
  id: number;
  name: string | null;
  [field: string]: unknown;
}
