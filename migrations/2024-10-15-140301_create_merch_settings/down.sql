DROP TABLE merch_upload_settings;
