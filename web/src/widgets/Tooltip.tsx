import * as RadixTooltip from "@radix-ui/react-tooltip";
import type { FocusEvent, ReactElement } from "react";

export interface TooltipProps {
  text: string;
  /** Milliseconds the pointer rests before the tooltip shows. */
  delay?: number;
  /** Which side of the element the text shows on; below by default. */
  side?: "top" | "right" | "bottom" | "left";
  /** One focusable or hoverable element; it keeps its own accessible name. */
  children: ReactElement;
}

// Whether the focus that arrives next was moved by the Tab key. Focus that the page moves by
// itself (back to a dialog's opener as it closes, into a field as a screen opens) follows some
// other key, a click or no input at all, and shows no tooltip: it would cover the field the
// seller looks at next.
let tabPressed = false;
let focusFromTab = false;
if (typeof document !== "undefined") {
  document.addEventListener("keydown", (e) => (tabPressed = e.key === "Tab"), true);
  document.addEventListener("pointerdown", () => (tabPressed = false), true);
  document.addEventListener(
    "focusin",
    () => {
      focusFromTab = tabPressed;
      tabPressed = false;
    },
    true,
  );
}

function showOnlyForTabbedFocus(event: FocusEvent) {
  // The tooltip's own focus handler skips an event whose default is prevented.
  if (!focusFromTab) event.preventDefault();
}

/** A short text shown beside an element on hover, or when the Tab key brings focus to it. */
export function Tooltip({ text, delay = 700, side, children }: TooltipProps) {
  return (
    <RadixTooltip.Provider delayDuration={delay}>
      <RadixTooltip.Root>
        <RadixTooltip.Trigger asChild onFocus={showOnlyForTabbedFocus}>
          {children}
        </RadixTooltip.Trigger>
        <RadixTooltip.Portal>
          <RadixTooltip.Content className="tooltip" sideOffset={4} {...(side ? { side } : {})}>
            {text}
          </RadixTooltip.Content>
        </RadixTooltip.Portal>
      </RadixTooltip.Root>
    </RadixTooltip.Provider>
  );
}
