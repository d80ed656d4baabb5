ALTER TABLE ai_prompts DROP COLUMN platform;
