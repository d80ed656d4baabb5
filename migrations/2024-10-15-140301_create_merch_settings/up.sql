CREATE TABLE merch_upload_settings (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    name TEXT NOT NULL,
    dark_design_setting TEXT NOT NULL,
    white_design_setting TEXT NOT NULL
);
