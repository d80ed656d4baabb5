ALTER TABLE settings ADD COLUMN deepseek_api_key TEXT NOT NULL DEFAULT '';
