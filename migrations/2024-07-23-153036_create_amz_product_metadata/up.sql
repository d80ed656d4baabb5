CREATE TABLE amz_product_metadata (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    product_id INTEGER REFERENCES products(id),
    title TEXT,
    description TEXT
);
