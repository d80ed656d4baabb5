import * as RadixTooltip from "@radix-ui/react-tooltip";
import type { ReactElement } from "react";

export interface TooltipProps {
  text: string;
  /** Milliseconds the pointer rests before the tooltip shows. */
  delay?: number;
  /** Which side of the element the text shows on; below by default. */
  side?: "top" | "right" | "bottom" | "left";
  /** One focusable or hoverable element; it keeps its own accessible name. */
  children: ReactElement;
}

/** A short text shown beside an element on hover or keyboard focus. */
export function Tooltip({ text, delay = 700, side, children }: TooltipProps) {
  return (
    <RadixTooltip.Provider delayDuration={delay}>
      <RadixTooltip.Root>
        <RadixTooltip.Trigger asChild>{children}</RadixTooltip.Trigger>
        <RadixTooltip.Portal>
          <RadixTooltip.Content className="tooltip" sideOffset={4} {...(side ? { side } : {})}>
            {text}
          </RadixTooltip.Content>
        </RadixTooltip.Portal>
      </RadixTooltip.Root>
    </RadixTooltip.Provider>
  );
}
