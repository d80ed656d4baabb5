CREATE TABLE upload_processes (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    note VARCHAR(500) NOT NULL,
    status VARCHAR(100),
    antidetect_profile_id INTEGER NOT NULL REFERENCES antidetect_profiles(id),
    platform VARCHAR(100),
    created_at DATETIME NOT NULL,
    updated_at DATETIME NOT NULL
);
