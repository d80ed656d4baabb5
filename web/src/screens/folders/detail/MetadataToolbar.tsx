import * as Popover from "@radix-ui/react-popover";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { Select } from "../../../widgets/Select";
import { Icon } from "../../../widgets/icons";
import { useImportProcess } from "./ImportProcessContext";
import {
  applyToolbar,
  INITIAL_TOOLBAR,
  type SearchField,
  type SortField,
  type StatusFilter,
  type ToolbarState,
} from "./toolbar";
import { detailTexts as T, SEARCH_OPTIONS, SORT_OPTIONS, STATUS_OPTIONS } from "./texts";
import { Button } from "../../../widgets/Button";
import { Tooltip } from "../../../widgets/Tooltip";

const TOOLTIP_DELAY_MS = 300;

/** Toolbar changes are applied once the user has paused this long. */
export const TOOLBAR_QUIET_MS = 180;

function ToolPopover({
  label,
  icon,
  children,
}: {
  label: string;
  icon: ReactNode;
  children: ReactNode;
}) {
  return (
    <Popover.Root>
      <Tooltip text={label} delay={TOOLTIP_DELAY_MS}>
        <Popover.Trigger asChild>
          <Button variant="icon" aria-label={label}>
            {icon}
          </Button>
        </Popover.Trigger>
      </Tooltip>
      <Popover.Portal>
        <Popover.Content
          className="popover toolbar-popover"
          align="start"
          sideOffset={4}
          onOpenAutoFocus={(event) => {
            // The search popover hands the focus to its text field rather than to its select.
            const field = (
              event.currentTarget as HTMLElement | null
            )?.querySelector<HTMLInputElement>(".toolbar-search");
            if (!field) return;
            event.preventDefault();
            field.focus();
          }}
        >
          <div className="popover-heading">{label}</div>
          {children}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

/** Sorts, filters and searches the listing rows as built from the last load. */
export function MetadataToolbar() {
  const { state, setShownRows } = useImportProcess();
  const [toolbar, setToolbar] = useState<ToolbarState>(INITIAL_TOOLBAR);
  const changed = useRef(false);
  const origin = useRef(state.originProductMetadata);
  origin.current = state.originProductMetadata;

  useEffect(() => {
    if (!changed.current) return;
    const timer = setTimeout(
      () => setShownRows(applyToolbar(origin.current, toolbar)),
      TOOLBAR_QUIET_MS,
    );
    return () => clearTimeout(timer);
  }, [toolbar, setShownRows]);

  const change = (patch: Partial<ToolbarState>) => {
    changed.current = true;
    setToolbar((t) => ({ ...t, ...patch }));
  };
  const count = state.productMetadata.length;
  return (
    <div className="metadata-toolbar">
      <ToolPopover label={T.sortBy} icon={Icon.sort}>
        <Select
          label={T.sortBy}
          placeholder={T.choose}
          value={toolbar.sortField}
          options={SORT_OPTIONS}
          onChange={(v) => change({ sortField: v as SortField })}
        />
        <div className="toggles toggles-fill">
          {(["asc", "desc"] as const).map((d) => (
            <Button
              key={d}
              variant="plain"
              className={toolbar.sortDirection === d ? "toggle on" : "toggle"}
              aria-pressed={toolbar.sortDirection === d}
              onClick={() => change({ sortDirection: d })}
            >
              {d === "asc" ? T.ascending : T.descending}
            </Button>
          ))}
        </div>
      </ToolPopover>
      <ToolPopover label={`${T.filterPrefix}${count}${T.resultsSuffix}`} icon={Icon.filter}>
        <Select
          label={T.filterPrefix.trim()}
          placeholder={T.choose}
          value={toolbar.status}
          options={STATUS_OPTIONS}
          onChange={(v) => change({ status: v as StatusFilter })}
        />
      </ToolPopover>
      <ToolPopover label={`${T.searchPrefix}${count}${T.resultsSuffix}`} icon={Icon.search}>
        <Select
          label={T.searchPrefix.trim()}
          placeholder={T.choose}
          value={toolbar.searchField}
          options={SEARCH_OPTIONS}
          onChange={(v) => change({ searchField: v as SearchField })}
        />
        <input
          className="toolbar-search"
          autoComplete="off"
          autoCorrect="off"
          spellCheck={false}
          aria-label={T.searchPrefix.trim()}
          value={toolbar.searchText}
          onChange={(e) => change({ searchText: e.target.value })}
        />
      </ToolPopover>
    </div>
  );
}
