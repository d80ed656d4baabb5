CREATE TABLE tiktok_shop_product_metadata (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    product_id INTEGER REFERENCES products(id),
    title TEXT,
    description TEXT,
    product_image_1 TEXT,
    product_image_2 TEXT,
    product_image_3 TEXT,
    product_image_4 TEXT,
    product_image_5 TEXT,
    description_images TEXT
);
