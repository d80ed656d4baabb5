ALTER TABLE products DROP COLUMN thumbnail_design_link;
