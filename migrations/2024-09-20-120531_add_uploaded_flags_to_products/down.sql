ALTER TABLE products DROP COLUMN tiktokshop_uploaded;
ALTER TABLE products DROP COLUMN redbubble_uploaded;
ALTER TABLE products DROP COLUMN merch_uploaded;
ALTER TABLE products DROP COLUMN teepublic_uploaded;
ALTER TABLE products DROP COLUMN amz_uploaded;
