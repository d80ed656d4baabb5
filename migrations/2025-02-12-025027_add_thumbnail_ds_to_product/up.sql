ALTER TABLE products ADD COLUMN thumbnail_design_link TEXT NOT NULL DEFAULT '';
