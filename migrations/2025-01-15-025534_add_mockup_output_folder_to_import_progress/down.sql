ALTER TABLE import_processes DROP COLUMN mockup_output_folder;
