ALTER TABLE settings DROP COLUMN deepseek_api_key;
