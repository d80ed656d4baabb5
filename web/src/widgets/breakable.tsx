import { Fragment, type ReactNode } from "react";

const AFTER_SEPARATOR = /(?<=[_/])/;

/**
 * The text with a line-break opportunity after every underscore and slash, so names such as
 * TIKTOK_SHOP or a folder path wrap there instead of inside a word when a cell is narrow.
 */
export function breakable(text: string): ReactNode {
  const parts = text.split(AFTER_SEPARATOR);
  if (parts.length < 2) return text;
  return parts.map((part, i) => (
    <Fragment key={i}>
      {part}
      {i < parts.length - 1 && <wbr />}
    </Fragment>
  ));
}
