ALTER TABLE merch_upload_settings DROP COLUMN light_design_setting;
ALTER TABLE merch_upload_settings ADD COLUMN white_design_setting TEXT NOT NULL;
