import { useCallback, useEffect, useMemo, useState } from "react";
import { DataTable, type DataColumn } from "../../widgets/DataTable";
import { selectedTypeCount } from "./merchTemplate";
import { useMerchSetting } from "./MerchSettingContext";
import { settingsService, type MerchUploadSetting } from "./settingsService";
import { settingsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { loggedAs } from "../../state/failures";

interface TemplateListRow extends MerchUploadSetting {
  product_count: number;
}

const toListRow = (template: MerchUploadSetting): TemplateListRow => ({
  ...template,
  product_count: selectedTypeCount(template.dark_design_setting),
});

export function MerchTemplateList() {
  const { openEditor, pendingSave } = useMerchSetting();
  const [templates, setTemplates] = useState<TemplateListRow[]>([]);
  const [pageIndex, setPageIndex] = useState(0);

  const read = useCallback(() => {
    pendingSave()
      .then(() => settingsService.queryMerchSetting())
      .then(
        (list) => setTemplates(Array.isArray(list) ? list.map(toListRow) : []),
        loggedAs("query_merch_upload_settings"),
      );
  }, [pendingSave]);

  useEffect(read, [read]);

  const columns = useMemo<DataColumn<TemplateListRow>[]>(() => {
    const remove = (id: number) => {
      settingsService
        .deleteMerchSetting(id)
        .then(() => read(), loggedAs("delete_merch_upload_setting"));
    };
    return [
      { accessorKey: "id", title: T.columnId, width: "64px" },
      { accessorKey: "name", title: T.columnName, minWidth: 160 },
      { accessorKey: "product_count", title: T.columnProductCount, minWidth: 120 },
      {
        id: "actions",
        width: "136px",
        cell: (row) => (
          <div className="row-actions">
            <Button onClick={() => openEditor(row.id)}>{T.edit}</Button>
            <Button onClick={() => remove(row.id)}>{T.remove}</Button>
          </div>
        ),
      },
    ];
  }, [openEditor, read]);

  return (
    <section className="merch-list" aria-label={T.merchListHeading}>
      <div className="screen-bar">
        <h2 className="section-heading">{T.merchListHeading}</h2>
        <Button variant="primary" onClick={() => openEditor(0)}>
          {T.addTemplate}
        </Button>
      </div>
      <DataTable
        columns={columns}
        rows={templates}
        pageIndex={pageIndex}
        onPageChange={setPageIndex}
        getRowId={(row) => String(row.id)}
      />
    </section>
  );
}
