// The mockup template commands, under the names the mockup screens use.
import { invoke } from "../../platform";
import type { CropBox } from "./cropList";

export interface MockupTemplate {
  id: number;
  name: string | null;
  group_name: string | null;
  background_color: string | null;
  crop_coordinates: string | null;
  mockup_files: string | null;
  [field: string]: unknown;
}

export interface TemplateFields {
  name_value: string;
  background_color_value: string;
  group_str_value: string;
  crop_list: CropBox[];
  file_list: string[];
}

export const mockupService = {
  get: (id: number) => invoke<MockupTemplate | null>("get_mockup_setting", { id_value: id }),
  create: (fields: TemplateFields) =>
    invoke<MockupTemplate>("create_mockup_setting", { ...fields }),
  update: (id: number, fields: TemplateFields) =>
    invoke<MockupTemplate>("update_mockup", { mockup_id: id, ...fields }),
  remove: (id: number) => invoke<null>("delete_mockup", { mockup_id: id }),
};
