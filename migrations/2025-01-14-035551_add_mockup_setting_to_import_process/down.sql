ALTER TABLE import_processes DROP COLUMN mockup_id;
ALTER TABLE import_processes DROP COLUMN mockup_group_name;
