ALTER TABLE import_processes ADD COLUMN number_of_upload_product INTEGER NOT NULL DEFAULT 5;
