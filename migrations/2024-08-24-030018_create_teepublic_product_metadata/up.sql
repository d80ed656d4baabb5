CREATE TABLE teepublic_product_metadata (
    id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    product_id INTEGER NOT NULL REFERENCES products(id),
    title TEXT,
    description TEXT,
    main_tag TEXT,
    supporting_tags TEXT,
    print_on_front BOOLEAN,
    print_on_back BOOLEAN,
    color TEXT
);
