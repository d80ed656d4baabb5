ALTER TABLE products DROP COLUMN regular_price;
ALTER TABLE products DROP COLUMN sale_price;
ALTER TABLE products DROP COLUMN design_id;
ALTER TABLE products DROP COLUMN price;
