import * as Popover from "@radix-ui/react-popover";
import { Command } from "cmdk";
import { useState } from "react";
import { Icon } from "./icons";
import { Button } from "./Button";

export interface PickerItem {
  /** Identifies the entry; unique within the list. */
  key: string;
  label: string;
  /** The text the search field is matched against. */
  match: string;
}

export interface SearchPickerProps {
  items: PickerItem[];
  selectedKey: string | null;
  buttonLabel: string;
  searchPlaceholder: string;
  emptyText: string;
  onSelect: (key: string) => void;
  testId?: string;
}

/** A full-width button opening a searchable list with a tick at the chosen entry. */
export function SearchPicker(props: SearchPickerProps) {
  const { items, selectedKey, buttonLabel, searchPlaceholder, emptyText, onSelect, testId } = props;
  const [open, setOpen] = useState(false);
  const byKey = new Map(items.map((item) => [item.key, item]));
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <Button
          variant="plain"
          className="picker-button"
          role="combobox"
          aria-expanded={open}
          data-testid={testId}
        >
          <span className="picker-label">{buttonLabel}</span>
          {Icon.chevronDown}
        </Button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content className="popover picker-popover" sideOffset={4} align="start">
          <Command
            filter={(value, search) => {
              const item = byKey.get(value);
              return item && item.match.toLowerCase().includes(search.toLowerCase()) ? 1 : 0;
            }}
          >
            <Command.Input className="picker-search" placeholder={searchPlaceholder} />
            <Command.List>
              <Command.Empty className="picker-empty">{emptyText}</Command.Empty>
              {items.map((item) => (
                <Command.Item
                  key={item.key}
                  value={item.key}
                  className="picker-item"
                  onSelect={() => {
                    onSelect(item.key);
                    setOpen(false);
                  }}
                >
                  <span className="picker-tick" aria-hidden="true">
                    {item.key === selectedKey ? Icon.check : null}
                  </span>
                  {item.label}
                </Command.Item>
              ))}
            </Command.List>
          </Command>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
