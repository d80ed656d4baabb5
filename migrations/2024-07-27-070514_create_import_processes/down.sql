DROP TABLE import_processes;
