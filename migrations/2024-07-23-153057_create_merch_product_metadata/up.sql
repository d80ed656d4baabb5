CREATE TABLE merch_product_metadata (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    product_id INTEGER REFERENCES products(id),
    bullet1 TEXT,
    bullet2 TEXT,
    brand TEXT,
    description TEXT,
    design_link TEXT,
    design_width INTEGER,
    design_height INTEGER
);
