ALTER TABLE tiktok_shop_product_metadata DROP COLUMN product_description_generator;
ALTER TABLE tiktok_shop_product_metadata DROP COLUMN category;
ALTER TABLE tiktok_shop_product_metadata DROP COLUMN brand;
