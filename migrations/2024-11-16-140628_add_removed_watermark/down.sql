ALTER TABLE import_processes DROP COLUMN removed_watermark;
