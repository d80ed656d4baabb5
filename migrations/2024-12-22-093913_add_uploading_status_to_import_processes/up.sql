ALTER TABLE import_processes ADD COLUMN uploading_merch BOOLEAN NOT NULL DEFAULT FALSE;
ALTER TABLE import_processes ADD COLUMN uploading_teepublic BOOLEAN NOT NULL DEFAULT FALSE;
ALTER TABLE import_processes ADD COLUMN uploading_redbubble BOOLEAN NOT NULL DEFAULT FALSE;
