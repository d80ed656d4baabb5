ALTER TABLE antidetect_profiles DROP COLUMN antidetect_profile_id;
