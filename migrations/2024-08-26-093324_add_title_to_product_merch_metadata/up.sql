ALTER TABLE merch_product_metadata ADD COLUMN title TEXT;
