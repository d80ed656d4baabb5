ALTER TABLE settings ADD COLUMN gemini_api_key TEXT;
