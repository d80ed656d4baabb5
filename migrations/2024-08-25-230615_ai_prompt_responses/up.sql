CREATE TABLE ai_prompt_responses (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    ai_prompt_id INTEGER NOT NULL,
    result TEXT,
    product_metadata_id INTEGER NOT NULL,
    product_metadata VARCHAR(100),
    created_at DATETIME NOT NULL
);
