CREATE TABLE product_tags (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    tag_id INTEGER REFERENCES tags(id),
    product_id INTEGER REFERENCES products(id),
    created_at DATETIME,
    updated_at DATETIME
);
