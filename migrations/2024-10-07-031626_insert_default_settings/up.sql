INSERT INTO settings (id, gpm_url, genlogin_url)
VALUES (1, 'http://127.0.0.1:19995', 'http://127.0.0.1:55550');
