ALTER TABLE ai_prompts DROP COLUMN model;
ALTER TABLE ai_prompts DROP COLUMN llm;
