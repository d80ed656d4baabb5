DROP TABLE mockup_settings;
