import { useMemo } from "react";
import { Link } from "react-router";
import { DataTable, type DataColumn } from "../../widgets/DataTable";
import { Screen } from "../../widgets/Screen";
import { aiPromptService, type AiPrompt } from "./promptService";
import { promptsTexts as T } from "./texts";
import { Button } from "../../widgets/Button";
import { breakable } from "../../widgets/breakable";
import { loggedAs } from "../../state/failures";
import { useCommandList } from "../../state/useCommand";

/** The defaults of the three marketplace tabs; they stay. */
const FIXED_PROMPT_IDS = new Set([1, 2, 3]);

export const promptPreview = (prompt: string | null | undefined) =>
  (prompt ?? "").slice(0, 100) + "...";

function remove(id: number) {
  // The command answers null whenever it returns.
  aiPromptService.deleteAiPrompt(id).then(() => {
    window.location.reload();
  }, loggedAs("delete_ai_prompt"));
}

export function PromptListScreen() {
  const prompts = useCommandList("query_ai_prompts");

  const columns = useMemo<DataColumn<AiPrompt>[]>(
    () => [
      { id: "select", cell: () => null, width: "32px" },
      { accessorKey: "id", title: T.columnId, width: "64px" },
      { accessorKey: "name", title: T.columnName, width: "16%", minWidth: 120 },
      { accessorKey: "platform", title: T.columnPlatform, width: "120px" },
      {
        accessorKey: "prompt",
        title: T.columnPrompt,
        minWidth: 200,
        cell: (row) => breakable(promptPreview(row.prompt)),
      },
      { accessorKey: "llm", title: T.columnLlm, width: "96px" },
      { accessorKey: "model", title: T.columnModel, width: "150px" },
      {
        id: "actions",
        width: "136px",
        cell: (row) => (
          <div className="row-actions">
            <Link className="button" to={`/ai_prompts/${row.id}`}>
              {T.edit}
            </Link>
            {!FIXED_PROMPT_IDS.has(row.id) && (
              <Button onClick={() => remove(row.id)}>{T.delete}</Button>
            )}
          </div>
        ),
      },
    ],
    [],
  );

  return (
    <Screen name="prompt-list">
      <div className="screen-bar">
        <h1 className="screen-heading">{T.listHeading}</h1>
        <Link className="button primary" to="/ai_prompts/new">
          {T.addPrompt}
        </Link>
      </div>
      <DataTable columns={columns} rows={prompts} getRowId={(row) => String(row.id)} />
    </Screen>
  );
}
