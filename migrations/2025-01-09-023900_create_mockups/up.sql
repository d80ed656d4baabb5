CREATE TABLE mockups (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name STRING NOT NULL,
    group_name STRING NOT NULL,
    background_color STRING NOT NULL,
    crop_coordinates TEXT NOT NULL,
    mockup_files TEXT NOT NULL,
    created_at TIMESTAMP NOT NULL,
    updated_at TIMESTAMP NOT NULL
);
