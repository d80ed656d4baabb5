import type { ReactNode } from "react";

/** The content area beside the sidebar; `name` identifies the screen in the page. */
export function Screen({
  name,
  heading,
  children,
}: {
  name: string;
  heading?: string;
  children?: ReactNode;
}) {
  return (
    <main className="screen" data-screen={name}>
      {heading !== undefined && <h1 className="screen-heading">{heading}</h1>}
      {children}
    </main>
  );
}
