ALTER TABLE amz_product_metadata DROP COLUMN image_url_5;
ALTER TABLE amz_product_metadata DROP COLUMN image_url_4;
ALTER TABLE amz_product_metadata DROP COLUMN image_url_3;
ALTER TABLE amz_product_metadata DROP COLUMN image_url_2;
ALTER TABLE amz_product_metadata DROP COLUMN image_url_1;
ALTER TABLE amz_product_metadata DROP COLUMN sku;
ALTER TABLE amz_product_metadata DROP COLUMN keywords;
