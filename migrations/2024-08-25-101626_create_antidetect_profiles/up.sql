CREATE TABLE antidetect_profiles (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    profile_id INTEGER NOT NULL,
    name VARCHAR(500) NOT NULL,
    status VARCHAR(100),
    created_at DATETIME NOT NULL
);
