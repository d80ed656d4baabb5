import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { DataTable, type DataColumn } from "../../widgets/DataTable";
import { Screen } from "../../widgets/Screen";
import type { ImportProcess } from "./folderList";
import { foldersTexts as T } from "./texts";
import { Icon } from "../../widgets/icons";
import { Button } from "../../widgets/Button";
import { useCommandList } from "../../state/useCommand";

function RowMenu({ folder }: { folder: ImportProcess }) {
  const navigate = useNavigate();
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>
        <Button variant="icon" data-row-menu={folder.id}>
          <span className="sr-only">{T.openMenu}</span>
          {Icon.more}
        </Button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="menu" align="end">
          <DropdownMenu.Item
            className="menu-item"
            onSelect={() => void navigate(`/import_processes/${folder.id}`)}
          >
            {T.detail}
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

/** Every folder, deleted ones too, newest first as the catalogue answers them. */
export function FolderListScreen() {
  const entries = useCommandList("query_import_processes");
  const folders = useMemo(() => entries.map(([folder]) => folder), [entries]);
  const [page, setPage] = useState(0);
  const columns = useMemo<DataColumn<ImportProcess>[]>(
    () => [
      { accessorKey: "id", title: T.columnId, width: "72px" },
      { accessorKey: "note", title: T.columnNote, minWidth: 160 },
      { accessorKey: "import_path", title: T.columnImportPath, minWidth: 200 },
      { id: "actions", width: "64px", cell: (folder) => <RowMenu folder={folder} /> },
    ],
    [],
  );
  return (
    <Screen name="folder-list" heading={T.folderListHeading}>
      <DataTable
        columns={columns}
        rows={folders}
        pageIndex={page}
        onPageChange={setPage}
        getRowId={(folder) => String(folder.id)}
      />
    </Screen>
  );
}
