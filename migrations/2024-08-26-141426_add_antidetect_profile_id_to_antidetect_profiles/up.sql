ALTER TABLE antidetect_profiles ADD COLUMN antidetect_profile_id VARCHAR(255) NOT NULL;
