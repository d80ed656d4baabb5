ALTER TABLE products ADD COLUMN design_color VARCHAR(100) DEFAULT '';
ALTER TABLE products ADD COLUMN product_type VARCHAR(100) DEFAULT 'design';
