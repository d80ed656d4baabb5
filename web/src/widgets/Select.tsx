import * as RadixSelect from "@radix-ui/react-select";
import { Icon } from "./icons";
import { Button } from "./Button";

export interface SelectOption {
  value: string;
  label: string;
}

export interface SelectProps {
  value: string | undefined;
  options: readonly SelectOption[];
  onChange: (value: string) => void;
  placeholder?: string;
  /** The accessible name of the trigger (a visible label's text, as a rule). */
  label: string;
  id?: string;
}

/** A single-choice list in a popup, driven by keyboard or pointer. */
export function Select({ value, options, onChange, placeholder, label, id }: SelectProps) {
  return (
    <RadixSelect.Root value={value} onValueChange={onChange}>
      <RadixSelect.Trigger asChild aria-label={label} id={id}>
        <Button variant="plain" className="select-trigger">
          <RadixSelect.Value placeholder={placeholder} />
          <RadixSelect.Icon className="select-icon" aria-hidden="true">
            {Icon.chevronDown}
          </RadixSelect.Icon>
        </Button>
      </RadixSelect.Trigger>
      <RadixSelect.Portal>
        <RadixSelect.Content className="select-content" position="popper" sideOffset={4}>
          <RadixSelect.Viewport>
            {options.map((o) => (
              <RadixSelect.Item key={o.value} value={o.value} className="select-item">
                <RadixSelect.ItemText>{o.label}</RadixSelect.ItemText>
              </RadixSelect.Item>
            ))}
          </RadixSelect.Viewport>
        </RadixSelect.Content>
      </RadixSelect.Portal>
    </RadixSelect.Root>
  );
}
