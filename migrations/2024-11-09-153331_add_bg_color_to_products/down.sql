ALTER TABLE products DROP COLUMN bg_color;
