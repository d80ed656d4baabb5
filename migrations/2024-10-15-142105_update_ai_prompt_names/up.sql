UPDATE ai_prompts SET name = 'Merch AI Prompt' WHERE id = 1;
UPDATE ai_prompts SET name = 'Teepublic AI Prompt' WHERE id = 2;
UPDATE ai_prompts SET name = 'Redbubble AI Prompt' WHERE id = 3;
UPDATE ai_prompts SET name = 'Amazon AI Prompt' WHERE id = 4;
