import { useMemo } from "react";
import { Link } from "react-router";
import { ColorPicker } from "../../widgets/ColorPicker";
import { DataTable, type DataColumn } from "../../widgets/DataTable";
import { Screen } from "../../widgets/Screen";
import { mockupService, type MockupTemplate } from "./mockupService";
import { mockupsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { loggedAs } from "../../state/failures";
import { useCommand } from "../../state/useCommand";

export function MockupListScreen() {
  const list = useCommand("query_mockup_settings");
  const templates = useMemo(() => (Array.isArray(list.data) ? list.data : []), [list.data]);
  const load = list.refetch;

  const columns = useMemo<DataColumn<MockupTemplate>[]>(() => {
    const remove = (id: number) => {
      mockupService.remove(id).catch(loggedAs("delete_mockup")).finally(load);
    };
    return [
      { accessorKey: "id", title: T.columnId, width: "64px" },
      { accessorKey: "name", title: T.columnName, minWidth: 160 },
      { accessorKey: "group_name", title: T.columnGroup, minWidth: 120 },
      // A colour picked here is only shown; the editor is where a template's colour changes.
      {
        accessorKey: "background_color",
        title: T.columnColor,
        width: "144px",
        cell: (row) => <ColorPicker color={row.background_color} onChange={() => {}} />,
      },
      {
        id: "actions",
        width: "136px",
        cell: (row) => (
          <div className="row-actions">
            <Button onClick={() => window.location.assign(`/mockup_settings/${row.id}`)}>
              {T.edit}
            </Button>
            <Button onClick={() => remove(row.id)}>{T.delete}</Button>
          </div>
        ),
      },
    ];
  }, [load]);

  return (
    <Screen name="mockup-list">
      <div className="screen-bar">
        <h1 className="screen-heading">{T.listHeading}</h1>
        <Link className="button primary" to="/mockup_settings/new">
          {T.addMockup}
        </Link>
      </div>
      <DataTable columns={columns} rows={templates} getRowId={(row) => String(row.id)} />
    </Screen>
  );
}
