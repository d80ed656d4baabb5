-- Lookup indexes for the reads that follow a product or a folder: without them every such
-- read scans its whole table, which is felt from some thousands of products on.
CREATE INDEX IF NOT EXISTS kestrune_idx_product_import_processes_process
    ON product_import_processes (import_process_id, product_id);
CREATE INDEX IF NOT EXISTS kestrune_idx_images_product ON images (product_id);
CREATE INDEX IF NOT EXISTS kestrune_idx_product_tags_tag ON product_tags (tag_id, product_id);
CREATE INDEX IF NOT EXISTS kestrune_idx_product_tags_product ON product_tags (product_id);
CREATE INDEX IF NOT EXISTS kestrune_idx_product_categories_product
    ON product_categories (product_id);
CREATE INDEX IF NOT EXISTS kestrune_idx_amz_product_metadata_product
    ON amz_product_metadata (product_id, id);
CREATE INDEX IF NOT EXISTS kestrune_idx_merch_product_metadata_product
    ON merch_product_metadata (product_id, id);
CREATE INDEX IF NOT EXISTS kestrune_idx_teepublic_product_metadata_product
    ON teepublic_product_metadata (product_id, id);
CREATE INDEX IF NOT EXISTS kestrune_idx_redbubble_product_metadata_product
    ON redbubble_product_metadata (product_id, id);
CREATE INDEX IF NOT EXISTS kestrune_idx_tiktok_shop_product_metadata_product
    ON tiktok_shop_product_metadata (product_id, id);
