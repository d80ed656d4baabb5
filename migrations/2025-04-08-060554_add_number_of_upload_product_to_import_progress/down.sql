ALTER TABLE import_processes DROP COLUMN number_of_upload_product;
