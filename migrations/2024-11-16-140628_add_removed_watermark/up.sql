ALTER TABLE import_processes ADD COLUMN removed_watermark BOOLEAN NOT NULL DEFAULT FALSE;
