ALTER TABLE merch_product_metadata ADD COLUMN color VARCHAR(100) DEFAULT '';
