ALTER TABLE products ADD COLUMN feature_image_id INTEGER REFERENCES images(id);
