ALTER TABLE tiktok_shop_product_metadata ADD COLUMN brand TEXT NOT NULL DEFAULT '';
ALTER TABLE tiktok_shop_product_metadata ADD COLUMN category TEXT NOT NULL DEFAULT '';
ALTER TABLE tiktok_shop_product_metadata ADD COLUMN product_description_generator TEXT NOT NULL DEFAULT '';
