ALTER TABLE merch_product_metadata DROP COLUMN title;
