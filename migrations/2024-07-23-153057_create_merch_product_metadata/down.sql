DROP TABLE merch_product_metadata;
