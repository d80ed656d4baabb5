// The mockup template commands, under the names the mockup screens use.
import { invoke, type Mockup } from "../../platform";
import type { CropBox } from "./cropList";

export type MockupTemplate = Mockup;

export interface TemplateFields {
  name_value: string;
  background_color_value: string;
  group_str_value: string;
  crop_list: CropBox[];
  file_list: string[];
}

export const mockupService = {
  get: (id: number) => invoke("get_mockup_setting", { id_value: id }),
  create: (fields: TemplateFields) => invoke("create_mockup_setting", { ...fields }),
  update: (id: number, fields: TemplateFields) =>
    invoke("update_mockup", { mockup_id: id, ...fields }),
  remove: (id: number) => invoke("delete_mockup", { mockup_id: id }),
};
