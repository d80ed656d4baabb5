ALTER TABLE import_processes DROP COLUMN upload_merch_setting_id;
