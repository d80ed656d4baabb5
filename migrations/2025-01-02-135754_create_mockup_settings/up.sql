CREATE TABLE IF NOT EXISTS mockup_settings (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    name TEXT,
    group_str TEXT,
    background_color TEXT,
    crop_list TEXT,
    file_list TEXT,
    created_at DATETIME,
    updated_at DATETIME
);
