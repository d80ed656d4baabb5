ALTER TABLE import_processes ADD COLUMN mockup_output_folder TEXT NOT NULL DEFAULT '';
