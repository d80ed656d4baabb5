ALTER TABLE products ADD COLUMN bg_color TEXT;
