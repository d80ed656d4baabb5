// The toasts a page shows, recorded as they appear, so that a test sees every one of them
// however briefly it stays on screen.
import type { Page } from "playwright-core";

/** Records every toast title the page shows from its start. */
export async function recordToasts(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const seen: string[] = [];
    (window as unknown as { shownToasts: string[] }).shownToasts = seen;
    new MutationObserver(() => {
      for (const el of document.querySelectorAll<HTMLElement>(
        ".toast-title:not([data-recorded])",
      )) {
        el.dataset.recorded = "";
        seen.push(el.textContent);
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
}

/** The toast titles recorded so far, in the order they appeared. */
export const shownToasts = (page: Page) =>
  page.evaluate(() => (window as unknown as { shownToasts: string[] }).shownToasts);
