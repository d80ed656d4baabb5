export { ProductListScreen } from "./ProductListScreen";
export { ProductDetailScreen } from "./ProductDetailScreen";
