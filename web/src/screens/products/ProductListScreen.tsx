import { useEffect, useState } from "react";
import { Link } from "react-router";
import { ProductTable } from "../../widgets/ProductTable";
import { Screen } from "../../widgets/Screen";
import { ProductProvider, useProductContext } from "./ProductContext";
import { productQuery, productService } from "./productService";
import { productsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { logFailure } from "../../state/failures";

function ProductList() {
  const {
    searchKeyword,
    setSearchKeyword,
    tagId,
    products,
    setProducts,
    currentPage,
    setCurrentPage,
  } = useProductContext();
  const [field, setField] = useState("");

  useEffect(() => {
    let current = true;
    productService.getProducts(productQuery(searchKeyword, tagId)).then(
      (list) =>
        current &&
        setProducts((Array.isArray(list) ? list : []).map((p) => ({ ...p, isCheck: false }))),
      (error: unknown) => {
        logFailure("query_products", error);
        if (current) setProducts([]);
      },
    );
    return () => {
      current = false;
    };
  }, [searchKeyword, tagId, setProducts]);

  return (
    <Screen name="product-list">
      <div className="screen-bar">
        <h1 className="screen-heading">{T.listHeading}</h1>
        <Link className="button" to="/import">
          {T.importButton}
        </Link>
      </div>
      <form
        className="search-box"
        onSubmit={(e) => {
          e.preventDefault();
          setSearchKeyword(field);
        }}
      >
        <label className="field-label" htmlFor="product-search">
          {T.searchLabel}
        </label>
        <div className="search-row">
          <input
            id="product-search"
            autoFocus
            placeholder={T.searchPlaceholder}
            value={field}
            onChange={(e) => setField(e.target.value)}
            onKeyDown={(e) => {
              // Only the button starts a search.
              if (e.key === "Enter") e.preventDefault();
            }}
          />
          <Button type="submit" variant="primary">
            {T.searchButton}
          </Button>
        </div>
      </form>
      {products.length > 0 ? (
        <ProductTable rows={products} pageIndex={currentPage} onPageChange={setCurrentPage} />
      ) : searchKeyword === "" ? (
        <div className="products-empty">
          <span>{T.emptyList}</span>
          <Link className="button primary" to="/import">
            {T.newFolder}
          </Link>
        </div>
      ) : null}
    </Screen>
  );
}

export function ProductListScreen() {
  return (
    <ProductProvider>
      <ProductList />
    </ProductProvider>
  );
}
