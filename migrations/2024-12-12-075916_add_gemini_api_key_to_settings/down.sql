ALTER TABLE settings DROP COLUMN gemini_api_key;
