ALTER TABLE import_processes ADD COLUMN import_path VARCHAR(256) NOT NULL DEFAULT '';
