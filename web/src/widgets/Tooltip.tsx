import * as RadixTooltip from "@radix-ui/react-tooltip";
import type { ReactElement } from "react";

export interface TooltipProps {
  text: string;
  /** Milliseconds the pointer rests before the tooltip shows. */
  delay?: number;
  /** One focusable or hoverable element; it keeps its own accessible name. */
  children: ReactElement;
}

/** A short text shown beside an element on hover or keyboard focus. */
export function Tooltip({ text, delay = 700, children }: TooltipProps) {
  return (
    <RadixTooltip.Provider delayDuration={delay}>
      <RadixTooltip.Root>
        <RadixTooltip.Trigger asChild>{children}</RadixTooltip.Trigger>
        <RadixTooltip.Portal>
          <RadixTooltip.Content className="tooltip" sideOffset={4}>
            {text}
          </RadixTooltip.Content>
        </RadixTooltip.Portal>
      </RadixTooltip.Root>
    </RadixTooltip.Provider>
  );
}
