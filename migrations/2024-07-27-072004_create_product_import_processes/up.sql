CREATE TABLE product_import_processes (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    import_process_id INTEGER NOT NULL REFERENCES import_processes(id),
    product_id INTEGER NOT NULL REFERENCES products(id)
);
