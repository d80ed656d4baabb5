import {
  createContext,
  useContext,
  useState,
  type Dispatch,
  type ReactNode,
  type SetStateAction,
} from "react";
import type { Product } from "./productService";

interface ProductDetailValue {
  id: number;
  productDetail: Product | null;
  setProductDetail: Dispatch<SetStateAction<Product | null>>;
  title: string;
  setTitle: Dispatch<SetStateAction<string>>;
  description: string;
  setDescription: Dispatch<SetStateAction<string>>;
}

const ProductDetailContext = createContext<ProductDetailValue | null>(null);

export function ProductDetailProvider({ id, children }: { id: number; children: ReactNode }) {
  const [productDetail, setProductDetail] = useState<Product | null>(null);
  const [title, setTitle] = useState("");
  const [description, setDescription] = useState("");
  return (
    <ProductDetailContext.Provider
      value={{ id, productDetail, setProductDetail, title, setTitle, description, setDescription }}
    >
      {children}
    </ProductDetailContext.Provider>
  );
}

export function useProductDetail(): ProductDetailValue {
  const value = useContext(ProductDetailContext);
  if (!value) throw new Error("useProductDetail must be used within a ProductDetailProvider");
  return value;
}
