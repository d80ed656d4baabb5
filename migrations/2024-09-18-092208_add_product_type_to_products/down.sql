ALTER TABLE products DROP COLUMN product_type;
ALTER TABLE products DROP COLUMN design_color;
