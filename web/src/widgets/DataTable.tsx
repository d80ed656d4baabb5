import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import {
  flexRender,
  getCoreRowModel,
  getPaginationRowModel,
  getSortedRowModel,
  useReactTable,
  type Column,
  type ColumnDef,
  type PaginationState,
  type SortingState,
  type ColumnMeta,
  type RowData,
  type VisibilityState,
} from "@tanstack/react-table";
import { useEffect, useEffectEvent, useMemo, useRef, useState, type ReactNode } from "react";
import { enabledButtons, OWNER_PAGE_SIZE, pageCount, SELF_PAGE_SIZE, typedPage } from "./pager";
import { widgetTexts as T } from "./texts";
import { Button } from "./Button";
import { Icon } from "./icons";
import { breakable } from "./breakable";

export interface DataColumn<Row> {
  /** The record field the column reads; a column without one is an actions column. */
  accessorKey?: keyof Row & string;
  /** Defaults to the accessor key; needed when two columns read one field. */
  id?: string;
  title?: string;
  cell?: (row: Row) => ReactNode;
  /**
   * A fixed width (any CSS length); columns without one share what is left. The widths hold on
   * every page, whatever the rows hold.
   */
  width?: string;
  /**
   * The narrowest a column may become, in pixels; for columns that share what is left (or have a
   * width in percent). When the window is too narrow for every column's minimum, the table
   * scrolls sideways inside its own box instead of squeezing a column to nothing. Columns that
   * share what is left share it equally, so they all get the largest minimum among them.
   */
  minWidth?: number;
}

// A column's fixed width travels to its header cell in the table's own column metadata.
declare module "@tanstack/react-table" {
  // An augmentation repeats the library's type parameters, used or not.
  // eslint-disable-next-line @typescript-eslint/no-unused-vars -- see above
  interface ColumnMeta<TData extends RowData, TValue> {
    width?: string;
    minWidth?: number;
  }
}

type ColumnLook = ColumnMeta<unknown, unknown>;

export interface DataTableProps<Row> {
  columns: DataColumn<Row>[];
  rows: Row[];
  /** With both, the owner holds the page and the table shows 25 rows a page. */
  pageIndex?: number;
  onPageChange?: (pageIndex: number) => void;
  /** Keeps a row's own cell state with the row when the table is sorted. */
  getRowId?: (row: Row) => string;
}

function SortIndicator({ direction }: { direction: false | "asc" | "desc" }) {
  const icon =
    direction === "asc" ? Icon.arrowUp : direction === "desc" ? Icon.arrowDown : Icon.arrowUpDown;
  return (
    <span className="sort-indicator" data-direction={direction || "none"} aria-hidden="true">
      {icon}
    </span>
  );
}

const PIXELS = /^(\d+(?:\.\d+)?)px$/;

/**
 * The least width of the whole table. Columns without a width share what is left in equal parts,
 * so each of them is given the largest minimum among them; a column with a width in percent
 * counts with its own minimum.
 */
function tableFloor(looks: (ColumnLook | undefined)[]): number {
  let fixed = 0;
  let sharing = 0;
  let largestShare = 0;
  for (const look of looks) {
    if (look?.width === undefined) {
      sharing += 1;
      largestShare = Math.max(largestShare, look?.minWidth ?? 0);
      continue;
    }
    const pixels = PIXELS.exec(look.width);
    fixed += pixels ? Number(pixels[1]) : (look.minWidth ?? 0);
  }
  return fixed + sharing * largestShare;
}

/** Plain cell values break at spaces, underscores and slashes rather than inside a word. */
function plainCell({ getValue }: { getValue: () => unknown }) {
  const value = getValue();
  if (typeof value === "string") return breakable(value);
  return typeof value === "number" || typeof value === "boolean" ? String(value) : null;
}

function SortableHeader<Row>({ column, title }: { column: Column<Row>; title: string }) {
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>
        <Button variant="plain" className="header-button" title={title}>
          <span className="header-title">{title}</span>
          <SortIndicator direction={column.getIsSorted()} />
        </Button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="menu" align="start">
          <DropdownMenu.Item className="menu-item" onSelect={() => column.toggleSorting(false)}>
            {T.sortAscending}
          </DropdownMenu.Item>
          <DropdownMenu.Item className="menu-item" onSelect={() => column.toggleSorting(true)}>
            {T.sortDescending}
          </DropdownMenu.Item>
          <DropdownMenu.Separator className="menu-separator" />
          <DropdownMenu.Item className="menu-item" onSelect={() => column.toggleVisibility(false)}>
            {T.hideColumn}
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

function PageField({
  page,
  pages,
  onPage,
}: {
  page: number;
  pages: number;
  onPage: (index: number) => void;
}) {
  const [text, setText] = useState(String(page + 1));
  useEffect(() => setText(String(page + 1)), [page]);
  return (
    <input
      className="page-field"
      type="number"
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        const target = typedPage(e.target.value, pages);
        if (target !== null) onPage(target);
      }}
      onBlur={() => setText(String(page + 1))}
    />
  );
}

export function DataTable<Row>({
  columns,
  rows,
  pageIndex,
  onPageChange,
  getRowId,
}: DataTableProps<Row>) {
  const ownerPaged = pageIndex !== undefined && onPageChange !== undefined;
  const pageSize = ownerPaged ? OWNER_PAGE_SIZE : SELF_PAGE_SIZE;
  const [selfPage, setSelfPage] = useState(0);
  const [sorting, setSorting] = useState<SortingState>([]);
  const [visibility, setVisibility] = useState<VisibilityState>({});
  const currentPage = ownerPaged ? pageIndex : selfPage;

  const defs = useMemo<ColumnDef<Row>[]>(
    () =>
      columns.map((c, i): ColumnDef<Row> => {
        const id = c.id ?? c.accessorKey ?? `column-${i}`;
        const cell = c.cell;
        const render = cell
          ? ({ row }: { row: { original: Row } }) => cell(row.original)
          : undefined;
        const meta: ColumnLook = {
          ...(c.width !== undefined ? { width: c.width } : {}),
          ...(c.minWidth !== undefined ? { minWidth: c.minWidth } : {}),
        };
        if (c.accessorKey !== undefined) {
          const title = c.title;
          return {
            id,
            accessorKey: c.accessorKey,
            header:
              title !== undefined
                ? ({ column }) => <SortableHeader column={column} title={title} />
                : () => null,
            enableSorting: true,
            meta,
            cell: render ?? plainCell,
          };
        }
        return {
          id,
          header: () => c.title ?? null,
          enableSorting: false,
          meta,
          cell: render ?? (() => null),
        };
      }),
    [columns],
  );

  const pages = pageCount(rows.length, pageSize);
  const move = (index: number) => {
    const target = Math.min(Math.max(index, 0), pages - 1);
    if (ownerPaged) onPageChange(target);
    else setSelfPage(target);
  };

  // When the rows shrink (a filter, a search), a page past the last one becomes the last one, so
  // the table never shows "2 / 1" over an empty body. Until rows have first arrived, a page asked
  // for in advance (such as one from the address) is kept.
  const hadRows = useRef(false);
  // Only a change of the rows moves the page; page moves themselves are the owner's.
  const keepPageInRange = useEffectEvent(() => {
    hadRows.current ||= rows.length > 0;
    if (hadRows.current && currentPage > pages - 1) move(pages - 1);
  });
  useEffect(() => keepPageInRange(), [rows]);

  const pagination: PaginationState = { pageIndex: currentPage, pageSize };
  const table = useReactTable({
    data: rows,
    columns: defs,
    state: { sorting, columnVisibility: visibility, pagination },
    onSortingChange: setSorting,
    onColumnVisibilityChange: setVisibility,
    onPaginationChange: (updater) => {
      const next = typeof updater === "function" ? updater(pagination) : updater;
      move(next.pageIndex);
    },
    ...(getRowId ? { getRowId: (row: Row) => getRowId(row) } : {}),
    getCoreRowModel: getCoreRowModel(),
    getSortedRowModel: getSortedRowModel(),
    getPaginationRowModel: getPaginationRowModel(),
    autoResetPageIndex: false,
    enableRowSelection: false,
  });

  const buttons = enabledButtons(currentPage, pages);
  const visibleRows = table.getRowModel().rows;
  const visibleColumns = table.getVisibleLeafColumns();
  const columnCount = visibleColumns.length;
  const floor = tableFloor(visibleColumns.map((c) => c.columnDef.meta));

  return (
    <div className="data-table">
      <div className="data-table-scroll">
        <table style={floor > 0 ? { minWidth: `${floor}px` } : undefined}>
          <thead>
            {table.getHeaderGroups().map((group) => (
              <tr key={group.id}>
                {group.headers.map((header) => (
                  <th key={header.id} style={{ width: header.column.columnDef.meta?.width }}>
                    {header.isPlaceholder
                      ? null
                      : flexRender(header.column.columnDef.header, header.getContext())}
                  </th>
                ))}
              </tr>
            ))}
          </thead>
          <tbody>
            {visibleRows.length > 0 ? (
              visibleRows.map((row) => (
                <tr key={row.id} data-row="">
                  {row.getVisibleCells().map((cell) => (
                    <td key={cell.id}>
                      {flexRender(cell.column.columnDef.cell, cell.getContext())}
                    </td>
                  ))}
                </tr>
              ))
            ) : (
              <tr data-empty-row="">
                <td colSpan={columnCount} />
              </tr>
            )}
          </tbody>
        </table>
      </div>
      <div className="pager">
        <span className="pager-status">
          {currentPage + 1}
          {T.pageSeparator}
          {pages}
        </span>
        <Button
          className="pager-wide"
          aria-label={T.firstPage}
          disabled={!buttons.first}
          onClick={() => move(0)}
        >
          {Icon.chevronsLeft}
        </Button>
        <Button
          aria-label={T.previousPage}
          disabled={!buttons.previous}
          onClick={() => move(currentPage - 1)}
        >
          {Icon.chevronLeft}
        </Button>
        <PageField page={currentPage} pages={pages} onPage={move} />
        <Button
          aria-label={T.nextPage}
          disabled={!buttons.next}
          onClick={() => move(currentPage + 1)}
        >
          {Icon.chevronRight}
        </Button>
        <Button
          className="pager-wide"
          aria-label={T.lastPage}
          disabled={!buttons.last}
          onClick={() => move(pages - 1)}
        >
          {Icon.chevronsRight}
        </Button>
      </div>
    </div>
  );
}
