ALTER TABLE import_processes DROP COLUMN deleted;
