DROP TABLE amz_product_metadata;
