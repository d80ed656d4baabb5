-- A column with a foreign key cannot be dropped in place: rebuild products
-- without it and put the full-text triggers back.
CREATE TABLE products_rebuild (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    product_sku TEXT,
    original_product_id TEXT,
    link TEXT,
    title TEXT,
    description TEXT,
    created_at DATETIME,
    user_id INTEGER,
    updated_at DATETIME,
    deleted_at DATETIME,
    price INTEGER DEFAULT 0,
    design_id INTEGER,
    sale_price INTEGER DEFAULT 0,
    regular_price INTEGER DEFAULT 0
);

INSERT INTO products_rebuild
SELECT id, product_sku, original_product_id, link, title, description, created_at, user_id,
       updated_at, deleted_at, price, design_id, sale_price, regular_price
FROM products;

DROP TABLE products;
ALTER TABLE products_rebuild RENAME TO products;

CREATE TRIGGER products_ai AFTER INSERT ON products BEGIN
    INSERT INTO products_fts(rowid, title) VALUES (new.id, new.title);
END;

CREATE TRIGGER products_au AFTER UPDATE ON products BEGIN
    INSERT INTO products_fts(products_fts, rowid, title) VALUES ('delete', old.id, old.title);
    INSERT INTO products_fts(rowid, title) VALUES (new.id, new.title);
END;

CREATE TRIGGER products_ad AFTER DELETE ON products BEGIN
    INSERT INTO products_fts(products_fts, rowid, title) VALUES ('delete', old.id, old.title);
END;
