DROP TABLE IF EXISTS settings;

CREATE TABLE settings (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    open_api_key TEXT,
    anthropic_api_key TEXT,
    perperplexity_api_key TEXT,
    flux_pro_api_key TEXT,
    gpm_url VARCHAR(255) NOT NULL DEFAULT 'http://127.0.0.1:19995',
    genlogin_url VARCHAR(255) NOT NULL DEFAULT 'http://127.0.0.1:55550',
    gologin_url VARCHAR(255) NOT NULL DEFAULT '',
    multilogin_url VARCHAR(255) NOT NULL DEFAULT ''
);
