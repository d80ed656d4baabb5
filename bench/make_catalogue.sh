#!/usr/bin/env bash
# Writes a deterministic catalogue for the benchmarks: N products (default 100000) created over
# one year, folders of 500 products, 3 images each, about 5 tag links per product over 2000
# tags, a row in each of the five listing tables for every other product, some uploaded flags.
# Usage: bench/make_catalogue.sh OUT.sqlite [N] [kestrune-invoke]
# The file is migrated by the given kestrune-invoke (default build/bin/kestrune-invoke), so a
# catalogue for an older build gets that build's schema.
set -euo pipefail
out=${1:?usage: make_catalogue.sh OUT.sqlite [N] [kestrune-invoke]}
n=${2:-100000}
invoke=${3:-$(dirname "$0")/../build/bin/kestrune-invoke}
rm -f "$out" "$out-journal" "$out-wal" "$out-shm"
DATABASE_URL="$out" XDG_DATA_HOME="$(mktemp -d)" "$invoke" --migrate >/dev/null
sqlite3 "$out" <<SQL
PRAGMA foreign_keys = OFF;
BEGIN;
CREATE TEMP TABLE words (k INTEGER PRIMARY KEY, w TEXT);
INSERT INTO words (k, w) VALUES
  (0,'cat'),(1,'dog'),(2,'vintage'),(3,'retro'),(4,'funny'),(5,'mom'),(6,'dad'),(7,'fishing'),
  (8,'coffee'),(9,'camping'),(10,'teacher'),(11,'nurse'),(12,'gamer'),(13,'halloween'),
  (14,'christmas'),(15,'birthday'),(16,'skull'),(17,'flower'),(18,'sunset'),(19,'mountain');
WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < $n)
INSERT INTO products (id, product_sku, title, description, created_at, design_color,
                      product_type, teepublic_uploaded, merch_uploaded, redbubble_uploaded,
                      tiktokshop_uploaded)
SELECT i, 'SKU-' || i,
       (SELECT w FROM words WHERE k = i % 20) || ' ' || (SELECT w FROM words WHERE k = (i / 20) % 20)
         || ' ' || (SELECT w FROM words WHERE k = (i / 400 + 7) % 20) || ' design ' || i,
       'Generated design number ' || i,
       datetime('2025-01-01 00:00:00', '+' || ((i - 1) * 31536000 / $n) || ' seconds'),
       '#000000', 'design', i % 5 = 0, i % 3 = 0, i % 7 = 0, i % 11 = 0
FROM seq;
WITH RECURSIVE seq(f) AS (SELECT 1 UNION ALL SELECT f + 1 FROM seq WHERE f < ($n + 499) / 500)
INSERT INTO import_processes (id, note, import_path) SELECT f, 'Folder ' || f, '/designs/folder-' || f FROM seq;
INSERT INTO product_import_processes (import_process_id, product_id)
  SELECT (id - 1) / 500 + 1, id FROM products ORDER BY id;
INSERT INTO images (product_id, url, is_featured)
  SELECT id, '/designs/folder-' || ((id - 1) / 500 + 1) || '/' || id || '-' || k || '.png', k = 0
  FROM products, (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2) ORDER BY id, k;
WITH RECURSIVE seq(t) AS (SELECT 1 UNION ALL SELECT t + 1 FROM seq WHERE t < 2000)
INSERT INTO tags (id, name) SELECT t, 'tag ' || t FROM seq;
INSERT INTO product_tags (tag_id, product_id)
  SELECT (id * 7 + k * 389) % 2000 + 1, id
  FROM products, (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3
                  UNION ALL SELECT 4) ORDER BY id, k;
INSERT INTO amz_product_metadata (product_id, title, description, keywords)
  SELECT id, title, description, 'kw' FROM products WHERE id % 2 = 0;
INSERT INTO merch_product_metadata (product_id, title, bullet1, bullet2, brand, description)
  SELECT id, title, 'b1', 'b2', 'Brand', description FROM products WHERE id % 2 = 0;
INSERT INTO teepublic_product_metadata (product_id, title, description, main_tag, supporting_tags)
  SELECT id, title, description, 'main', 'a,b' FROM products WHERE id % 2 = 0;
INSERT INTO redbubble_product_metadata (product_id, title, description, tags)
  SELECT id, title, description, 'a,b' FROM products WHERE id % 2 = 0;
INSERT INTO tiktok_shop_product_metadata (product_id, title, description)
  SELECT id, title, description FROM products WHERE id % 2 = 0;
COMMIT;
SQL
echo "$out: $n products"
