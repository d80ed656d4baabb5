import type { KeyboardEvent } from "react";

// Fields whose Enter has no meaning of its own: a text area takes it as a new line, and a
// button, select or check box as its own press.
const ONE_LINE_TYPES = new Set(["text", "password", "search", "email", "url", "tel", "number"]);

/**
 * An Enter that ends what was typed into a one-line field: not one that commits an input
 * method's composition (Vietnamese typing goes through one), not one with a modifier, and not
 * one a widget inside the field has already used.
 */
export function isSubmittingEnter(event: KeyboardEvent): boolean {
  if (event.key !== "Enter" || event.defaultPrevented || event.nativeEvent.isComposing)
    return false;
  if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return false;
  const field = event.target;
  return field instanceof HTMLInputElement && !field.readOnly && ONE_LINE_TYPES.has(field.type);
}

/** A key handler for a one-line field that runs `action` on Enter, as a form's submit would. */
export function onEnter(action: () => unknown) {
  return (event: KeyboardEvent) => {
    if (!isSubmittingEnter(event)) return;
    event.preventDefault();
    action();
  };
}
