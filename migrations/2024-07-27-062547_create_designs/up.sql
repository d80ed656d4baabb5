CREATE TABLE designs (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    front_link VARCHAR(500),
    back_link VARCHAR(500),
    title TEXT,
    color TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    user_id INTEGER,
    updated_at DATETIME,
    deleted_at DATETIME
);
