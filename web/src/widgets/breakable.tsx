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

const SPACES = /(\s+)/;

/**
 * The text for a narrow box, wrapped between its words only: each word (a file name, a size, a
 * number) stays on one line, unless it is longer than the whole box; such a word breaks after
 * its underscores and slashes, and only where it still has none left, wherever it must.
 */
export function wordsKeptWhole(text: string): ReactNode {
  return text.split(SPACES).map((part, i) =>
    // The split keeps the spaces at the odd places; they stay plain text, where lines break.
    i % 2 === 1 || part === "" ? (
      part
    ) : (
      <span key={i} className="whole-word">
        {breakable(part)}
      </span>
    ),
  );
}
