CREATE TABLE product_categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    category_id INTEGER REFERENCES categories(id),
    product_id INTEGER REFERENCES products(id)
);
