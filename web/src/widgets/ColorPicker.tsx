import * as Popover from "@radix-ui/react-popover";
import { useEffect, useState } from "react";
import { widgetTexts as T } from "./texts";
import { Button } from "./Button";

export const SWATCH_GROUPS = [
  {
    label: T.swatchGroupLight,
    colors: ["#ffffff", "#c3ddfd", "#d1d5db", "#e3a008", "#f8b4d9", "#9ca3af"],
  },
  { label: T.swatchGroupDark, colors: ["#000000", "#1f2937", "#233876", "#1e429f", "#03543f"] },
  { label: T.swatchGroupOther, colors: ["#e74694", "#3f83f8", "#e02424", "#9061f9", "#ff5a1f"] },
] as const;

export interface ColorPickerProps {
  color: string | null | undefined;
  size?: "sm" | "md";
  onChange: (color: string) => void;
}

/** A swatch in the current colour; a click offers the fixed swatches. */
export function ColorPicker({ color, size = "sm", onChange }: ColorPickerProps) {
  const [shown, setShown] = useState(color ?? "");
  const [open, setOpen] = useState(false);
  useEffect(() => {
    if (color) setShown(color);
  }, [color]);
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <Button
          variant="plain"
          className={`color-swatch color-swatch-${size}`}
          data-color={shown}
          style={shown ? { background: shown } : undefined}
          aria-label={shown || "colour"}
        />
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content className="popover color-popover" sideOffset={4}>
          {SWATCH_GROUPS.map((group) => (
            <div key={group.label} className="swatch-group">
              <div className="swatch-group-label">{group.label}</div>
              <div className="swatch-row">
                {group.colors.map((c) => (
                  <Button
                    key={c}
                    variant="plain"
                    className="swatch-choice"
                    data-swatch={c}
                    aria-label={c}
                    style={{ background: c }}
                    onClick={() => {
                      setShown(c);
                      setOpen(false);
                      onChange(c);
                    }}
                  />
                ))}
              </div>
            </div>
          ))}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
