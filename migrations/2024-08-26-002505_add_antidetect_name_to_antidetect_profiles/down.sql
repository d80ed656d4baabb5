ALTER TABLE antidetect_profiles DROP COLUMN antidetect_name;
