DROP TABLE product_import_processes;
