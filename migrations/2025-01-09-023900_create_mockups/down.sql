DROP TABLE mockups;
