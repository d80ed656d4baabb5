CREATE TABLE products (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    product_sku TEXT,
    original_product_id TEXT,
    link TEXT,
    title TEXT,
    description TEXT,
    created_at DATETIME,
    user_id INTEGER,
    updated_at DATETIME,
    deleted_at DATETIME
);
