CREATE TABLE redbubble_product_metadata (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    product_id INTEGER NOT NULL REFERENCES products(id),
    title TEXT,
    description TEXT,
    tags TEXT,
    color TEXT
);
