DROP TABLE ai_prompt_responses;
