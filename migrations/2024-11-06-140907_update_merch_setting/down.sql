DELETE FROM merch_upload_settings WHERE id IN (1, 2, 3, 4, 5);
