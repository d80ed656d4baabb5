DROP TABLE IF EXISTS settings;

CREATE TABLE settings (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    open_api_key TEXT,
    anthropic_api_key TEXT,
    perperplexity_api_key TEXT,
    flux_pro_api_key TEXT
);
