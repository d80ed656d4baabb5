DROP TABLE upload_processes;
