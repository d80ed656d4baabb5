ALTER TABLE amz_product_metadata ADD COLUMN keywords TEXT;
ALTER TABLE amz_product_metadata ADD COLUMN sku VARCHAR(100);
ALTER TABLE amz_product_metadata ADD COLUMN image_url_1 TEXT;
ALTER TABLE amz_product_metadata ADD COLUMN image_url_2 TEXT;
ALTER TABLE amz_product_metadata ADD COLUMN image_url_3 TEXT;
ALTER TABLE amz_product_metadata ADD COLUMN image_url_4 TEXT;
ALTER TABLE amz_product_metadata ADD COLUMN image_url_5 TEXT;
