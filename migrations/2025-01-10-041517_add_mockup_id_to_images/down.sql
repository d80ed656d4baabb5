ALTER TABLE images DROP COLUMN mockup_id;
