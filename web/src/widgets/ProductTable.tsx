import { useEffect, useMemo, useState } from "react";
import { useNavigate, Link } from "react-router";
import { convertFileSrc, invoke } from "../platform";
import { useFileReading } from "../state/fileReading";
import { backgroundFor } from "../listings/backgroundRule";
import { ColorPicker } from "./ColorPicker";
import { DataTable, type DataColumn } from "./DataTable";
import { widgetTexts as T } from "./texts";
import { Button } from "./Button";
import { unsavedAs } from "../state/failures";

/** The product fields the table reads; the rows may carry any others. */
export interface ProductRow {
  id: number;
  link: string | null;
  title: string | null;
  design_color: string | null;
  merch_uploaded: boolean | null;
  teepublic_uploaded: boolean | null;
  tiktokshop_uploaded: boolean | null;
  redbubble_uploaded: boolean | null;
}

// The flag columns are as narrow as their headers allow, so the name keeps the rest of the row.
const FLAG_WIDTH = "96px";
/** The product name never gets narrower than this; a narrower window scrolls the table instead. */
export const TITLE_MIN_WIDTH = 200;

export interface ProductTableProps<Row extends ProductRow> {
  rows: Row[];
  pageIndex: number;
  onPageChange: (pageIndex: number) => void;
}

function ShownFlag({ value }: { value: boolean | null }) {
  return <input type="checkbox" checked={value === true} disabled readOnly />;
}

function LooseFlag({ value }: { value: boolean | null }) {
  const [checked, setChecked] = useState(value === true);
  return <input type="checkbox" checked={checked} onChange={(e) => setChecked(e.target.checked)} />;
}

export function ProductTable<Row extends ProductRow>({
  rows,
  pageIndex,
  onPageChange,
}: ProductTableProps<Row>) {
  const navigate = useNavigate();
  // Colours chosen here show at once; they last until the owner hands in new rows.
  const [colors, setColors] = useState<Record<number, string>>({});
  useEffect(() => setColors({}), [rows]);
  const reading = useFileReading(rows);

  const columns = useMemo<DataColumn<Row>[]>(() => {
    const colorOf = (row: Row) => colors[row.id] ?? row.design_color;
    return [
      { accessorKey: "id", cell: () => null, width: "16px" },
      {
        accessorKey: "link",
        title: T.productImage,
        width: "56px",
        cell: (row) => (
          <div
            className="product-thumb"
            style={{ background: backgroundFor(colorOf(row) || "#000000") }}
          >
            {row.link ? (
              <img
                src={convertFileSrc(row.link, reading, 36)}
                width={36}
                height={36}
                loading="lazy"
                alt=""
              />
            ) : null}
          </div>
        ),
      },
      {
        accessorKey: "title",
        title: T.productTitle,
        minWidth: TITLE_MIN_WIDTH,
        cell: (row) => (
          <Link className="row-title" to={`/products/${row.id}`}>
            {row.title}
          </Link>
        ),
      },
      {
        accessorKey: "merch_uploaded",
        title: T.productMerch,
        width: FLAG_WIDTH,
        cell: (row) => <ShownFlag value={row.merch_uploaded} />,
      },
      {
        accessorKey: "teepublic_uploaded",
        title: T.productTeepublic,
        width: FLAG_WIDTH,
        cell: (row) => <ShownFlag value={row.teepublic_uploaded} />,
      },
      {
        accessorKey: "tiktokshop_uploaded",
        title: T.productTiktokshop,
        width: FLAG_WIDTH,
        cell: (row) => <ShownFlag value={row.tiktokshop_uploaded} />,
      },
      {
        accessorKey: "redbubble_uploaded",
        title: T.productRedbubble,
        width: FLAG_WIDTH,
        cell: (row) => <ShownFlag value={row.redbubble_uploaded} />,
      },
      {
        id: "tiktokshop_editable",
        accessorKey: "tiktokshop_uploaded",
        title: T.productTiktokShopEditable,
        width: FLAG_WIDTH,
        cell: (row) => <LooseFlag value={row.tiktokshop_uploaded} />,
      },
      {
        accessorKey: "design_color",
        title: T.productColor,
        width: "64px",
        cell: (row) => {
          const color = colorOf(row);
          return (
            <div className="color-cell" style={color ? { background: color } : undefined}>
              <ColorPicker
                color={color}
                onChange={(chosen) => {
                  setColors((c) => ({ ...c, [row.id]: chosen }));
                  invoke("update_products_design_color", {
                    product_ids: [row.id],
                    design_color: chosen,
                  }).catch(unsavedAs("update_products_design_color"));
                }}
              />
            </div>
          );
        },
      },
      {
        id: "actions",
        width: "96px",
        cell: (row) => (
          <Button onClick={() => void navigate(`/products/${row.id}`)}>{T.productDetail}</Button>
        ),
      },
    ];
  }, [colors, navigate, reading]);

  return (
    <DataTable
      columns={columns}
      rows={rows}
      pageIndex={pageIndex}
      onPageChange={onPageChange}
      getRowId={(row) => String(row.id)}
    />
  );
}
