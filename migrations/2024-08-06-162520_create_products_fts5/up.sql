-- Full-text index over product titles. The index keeps no copy of the text:
-- it reads titles from products by row id, and the triggers below keep it in
-- step with every insert, update and delete.
CREATE VIRTUAL TABLE products_fts USING fts5(
    title,
    content='products',
    content_rowid='id'
);

INSERT INTO products_fts(rowid, title) SELECT id, title FROM products;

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
