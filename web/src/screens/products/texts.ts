export const productsTexts = {
  listHeading: "Quản lý Design",
} as const;
