ALTER TABLE antidetect_profiles ADD COLUMN antidetect_name VARCHAR(100) NOT NULL;
