DELETE FROM ai_prompts WHERE id IN (1, 2, 3);
