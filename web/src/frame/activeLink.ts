/** The current path without any "?" or "#" part. */
export function stripQueryAndHash(path: string): string {
  const cut = path.search(/[?#]/);
  return cut === -1 ? path : path.slice(0, cut);
}

/**
 * Whether a sidebar link to `target` is marked active on `path`: the home link only on
 * exactly "/", any other link when the path equals or contains its target.
 */
export function isLinkActive(target: string, path: string): boolean {
  const current = stripQueryAndHash(path);
  if (target === "/") return current === "/";
  return current.includes(target);
}
