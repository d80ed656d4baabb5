ALTER TABLE import_processes DROP COLUMN import_path;
