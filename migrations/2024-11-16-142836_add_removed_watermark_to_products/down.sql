ALTER TABLE products DROP COLUMN removed_watermark;
