DROP TABLE antidetect_profiles;
