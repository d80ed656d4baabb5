import type { ReactNode } from "react";

// The builder of the icon set, on its own so that the window frame can draw its icons without
// loading the whole set at start-up.

/**
 * A 24-unit stroke icon, `size` pixels wide, hidden from screen readers: the control around it
 * carries the name.
 */
export const svg = (body: ReactNode, className?: string, size = 18) => (
  <svg
    className={className}
    viewBox="0 0 24 24"
    width={size}
    height={size}
    fill="none"
    stroke="currentColor"
    strokeWidth="2"
    strokeLinecap="round"
    strokeLinejoin="round"
    aria-hidden="true"
  >
    {body}
  </svg>
);
