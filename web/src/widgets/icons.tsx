import type { ReactNode } from "react";
import { svg } from "./svg";

export { svg };

// The interface's icon set: stroke icons drawn in SVG, so they look the same on every desktop,
// whatever fonts it has.

const SPINNER_ARC = <path d="M12 3a9 9 0 1 0 9 9" />;

/** A 16-pixel stroke icon with plain line ends, hidden from screen readers. */
const plain = (body: ReactNode, className?: string) => (
  <svg
    className={className}
    viewBox="0 0 24 24"
    width="16"
    height="16"
    fill="none"
    stroke="currentColor"
    strokeWidth="2"
    aria-hidden="true"
  >
    {body}
  </svg>
);

/** The small spinner shown inside a busy button or beside a progress text. */
export const SPINNER = plain(SPINNER_ARC, "spin");

/** The pencil's outline alone, on the mockup editor's edit buttons. */
export const PENCIL_OUTLINE = plain(<path d="M4 20h4L19 9l-4-4L4 16z" />);

export const Icon = {
  pencil: svg(<path d="M4 20h4L19 9l-4-4L4 16zM14 6l4 4" />),
  spinner: svg(SPINNER_ARC, "spin"),
  /** The spinner at the 16-pixel size of the product tabs' controls. */
  smallSpinner: svg(SPINNER_ARC, "spin", 16),
  upload: svg(
    <>
      <path d="M12 16V4M6 10l6-6 6 6" />
      <path d="M4 20h16" />
    </>,
  ),
  uploadPulse: svg(
    <>
      <path d="M12 16V4M6 10l6-6 6 6" />
      <path d="M4 20h16" />
    </>,
    "pulse",
  ),
  folder: svg(
    <path d="M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />,
  ),
  shirt: svg(<path d="M8 3l-5 3 2 4 3-1v12h8V9l3 1 2-4-5-3a4 4 0 0 1-8 0z" />),
  eraser: svg(
    <>
      <path d="M16 3l5 5-11 11H5l-3-3z" />
      <path d="M9 20h12" />
    </>,
  ),
  resize: svg(
    <>
      <path d="M15 3h6v6M9 21H3v-6" />
      <path d="M21 3l-7 7M3 21l7-7" />
    </>,
  ),
  sparkles: svg(<path d="M12 3l2 5 5 2-5 2-2 5-2-5-5-2 5-2zM19 15l1 2 2 1-2 1-1 2-1-2-2-1 2-1z" />),
  trash: svg(
    <>
      <path d="M4 7h16M10 11v6M14 11v6" />
      <path d="M6 7l1 13h10l1-13M9 7V4h6v3" />
    </>,
  ),
  check: svg(<path d="M5 12l5 5L20 7" />),
  file: svg(
    <>
      <path d="M14 3H6v18h12V7z" />
      <path d="M14 3v4h4" />
    </>,
  ),
  sort: svg(<path d="M7 4v16M3 16l4 4 4-4M17 20V4M13 8l4-4 4 4" />),
  filter: svg(<path d="M3 5h18l-7 8v6l-4 2v-8z" />),
  search: svg(
    <>
      <circle cx="11" cy="11" r="7" />
      <path d="M20 20l-4-4" />
    </>,
  ),
  chevronDown: svg(<path d="M6 9l6 6 6-6" />),
  chevronLeft: svg(<path d="M15 6l-6 6 6 6" />, undefined, 16),
  chevronRight: svg(<path d="M9 6l6 6-6 6" />, undefined, 16),
  chevronsLeft: svg(<path d="M12 6l-6 6 6 6M18 6l-6 6 6 6" />, undefined, 16),
  chevronsRight: svg(<path d="M6 6l6 6-6 6M12 6l6 6-6 6" />, undefined, 16),
  close: svg(<path d="M6 6l12 12M18 6L6 18" />, undefined, 16),
  arrowUp: svg(<path d="M12 19V5M6 11l6-6 6 6" />, undefined, 14),
  arrowDown: svg(<path d="M12 5v14M6 13l6 6 6-6" />, undefined, 14),
  arrowUpDown: svg(<path d="M8 20V4M4 8l4-4 4 4M16 4v16M12 16l4 4 4-4" />, undefined, 14),
  arrowLeft: svg(<path d="M19 12H5M11 6l-6 6 6 6" />),
  more: svg(
    <>
      <circle cx="5" cy="12" r="1" />
      <circle cx="12" cy="12" r="1" />
      <circle cx="19" cy="12" r="1" />
    </>,
  ),
};
