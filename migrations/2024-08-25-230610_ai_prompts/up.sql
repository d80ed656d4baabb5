CREATE TABLE ai_prompts (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    prompt TEXT,
    output_json_format TEXT,
    additional_info TEXT,
    created_at DATETIME NOT NULL,
    updated_at DATETIME NOT NULL
);
