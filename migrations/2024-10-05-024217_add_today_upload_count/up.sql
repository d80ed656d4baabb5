ALTER TABLE import_processes ADD COLUMN today_upload_count_teepublic INTEGER NOT NULL DEFAULT 0;
ALTER TABLE import_processes ADD COLUMN last_upload_teepublic_date DATETIME;
