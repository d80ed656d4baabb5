ALTER TABLE import_processes DROP COLUMN uploading_redbubble;
ALTER TABLE import_processes DROP COLUMN uploading_teepublic;
ALTER TABLE import_processes DROP COLUMN uploading_merch;
