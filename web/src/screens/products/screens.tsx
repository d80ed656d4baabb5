import { Screen } from "../Screen";
import { productsTexts } from "./texts";

export const ProductListScreen = () => <Screen name="product-list" heading={productsTexts.listHeading} />;
export const ProductDetailScreen = () => <Screen name="product-detail" />;
