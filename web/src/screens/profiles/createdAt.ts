/**
 * The date part of a stored UTC time as dd/MM/yyyy. The text is cut, never parsed into a
 * Date, so the browser's time zone cannot move a late-evening profile to the next day.
 */
export function createdAtDate(createdAt: string | null | undefined): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(createdAt ?? "");
  if (!match) return "";
  const [, year, month, day] = match;
  return `${day}/${month}/${year}`;
}
