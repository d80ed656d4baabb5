ALTER TABLE import_processes ADD COLUMN mockup_group_name TEXT NOT NULL DEFAULT '';
ALTER TABLE import_processes ADD COLUMN mockup_id NOT NULL DEFAULT 0;
