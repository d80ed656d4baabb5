DROP TABLE ai_prompts;
