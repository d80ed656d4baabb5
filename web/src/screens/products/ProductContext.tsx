import {
  createContext,
  useContext,
  useState,
  type Dispatch,
  type ReactNode,
  type SetStateAction,
} from "react";
import type { Product } from "./productService";

export interface ListedProduct extends Product {
  isCheck: boolean;
}

export interface DateRange {
  from: string;
  to: string;
}

interface ProductListValue {
  searchKeyword: string;
  setSearchKeyword: Dispatch<SetStateAction<string>>;
  tagId: number | null;
  dateRange: DateRange | null;
  products: ListedProduct[];
  setProducts: Dispatch<SetStateAction<ListedProduct[]>>;
  currentPage: number;
  setCurrentPage: Dispatch<SetStateAction<number>>;
}

const ProductContext = createContext<ProductListValue | null>(null);

/** State of the product list; nothing on the screen sets a tag or a date range yet. */
export function ProductProvider({ children }: { children: ReactNode }) {
  const [searchKeyword, setSearchKeyword] = useState("");
  const [products, setProducts] = useState<ListedProduct[]>([]);
  const [currentPage, setCurrentPage] = useState(0);
  return (
    <ProductContext.Provider
      value={{
        searchKeyword,
        setSearchKeyword,
        tagId: null,
        dateRange: null,
        products,
        setProducts,
        currentPage,
        setCurrentPage,
      }}
    >
      {children}
    </ProductContext.Provider>
  );
}

export function useProductContext(): ProductListValue {
  const value = useContext(ProductContext);
  if (!value) throw new Error("useProductContext must be used within a ProductProvider");
  return value;
}
