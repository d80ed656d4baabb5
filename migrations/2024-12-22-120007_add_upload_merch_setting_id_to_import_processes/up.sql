ALTER TABLE import_processes ADD COLUMN upload_merch_setting_id INTEGER;
