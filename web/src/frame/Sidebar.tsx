import { Link, useLocation } from "react-router";
import type { ReactNode } from "react";
import { isLinkActive } from "./activeLink";
import { svg } from "../widgets/svg";
import { Tooltip } from "../widgets/Tooltip";

const icon = (d: ReactNode) => svg(d, undefined, 22);

const ICONS = {
  home: icon(
    <>
      <path d="M3 10.5 12 3l9 7.5" />
      <path d="M5 9.5V21h14V9.5" />
    </>,
  ),
  profiles: icon(
    <>
      <circle cx="9" cy="8" r="3.5" />
      <path d="M2.5 20a6.5 6.5 0 0 1 13 0" />
      <path d="M16 4.5a3.5 3.5 0 0 1 0 7" />
      <path d="M18 14a6.5 6.5 0 0 1 3.5 6" />
    </>,
  ),
  sparkles: icon(
    <>
      <path d="M12 3l1.8 4.7L18.5 9.5l-4.7 1.8L12 16l-1.8-4.7L5.5 9.5l4.7-1.8z" />
      <path d="M19 15l.8 2.2L22 18l-2.2.8L19 21l-.8-2.2L16 18l2.2-.8z" />
    </>,
  ),
  shirt: icon(<path d="M8 3 3 6l2 4 2-1v12h10V9l2 1 2-4-5-3c0 1.7-1.8 3-4 3S8 4.7 8 3z" />),
  products: icon(
    <>
      <rect x="3" y="3" width="7" height="7" rx="1" />
      <rect x="14" y="3" width="7" height="7" rx="1" />
      <rect x="3" y="14" width="7" height="7" rx="1" />
      <rect x="14" y="14" width="7" height="7" rx="1" />
    </>,
  ),
  settings: icon(
    <>
      <circle cx="12" cy="12" r="3" />
      <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z" />
    </>,
  ),
} as const;

interface SidebarLink {
  to: string;
  icon: keyof typeof ICONS;
  /** The link's accessible name, also shown as its tooltip. */
  label: string;
}

const TOP: SidebarLink[] = [
  { to: "/", icon: "home", label: "Trang chủ" },
  { to: "/antidetect_profiles", icon: "profiles", label: "Quản lý Profiles" },
  { to: "/ai_prompts", icon: "sparkles", label: "Danh sách Prompt" },
  { to: "/mockup_settings", icon: "shirt", label: "Danh sách Mockup" },
];

const BOTTOM: SidebarLink[] = [
  { to: "/products", icon: "products", label: "Quản lý Design" },
  { to: "/setting", icon: "settings", label: "Thiết lập" },
];

const TOOLTIP_DELAY_MS = 300;

/** Icon links only, fixed at the left edge over the full window height. */
export function Sidebar() {
  const { pathname, search, hash } = useLocation();
  const path = pathname + search + hash;
  const item = (link: SidebarLink) => {
    const active = isLinkActive(link.to, path);
    return (
      <Tooltip key={link.to} text={link.label} side="right" delay={TOOLTIP_DELAY_MS}>
        <Link
          to={link.to}
          className={active ? "sidebar-link active" : "sidebar-link"}
          data-active={active}
          aria-current={active ? "page" : undefined}
          aria-label={link.label}
          data-target={link.to}
        >
          {ICONS[link.icon]}
        </Link>
      </Tooltip>
    );
  };
  return (
    <nav className="sidebar">
      <div className="sidebar-group">{TOP.map(item)}</div>
      <div className="sidebar-group">{BOTTOM.map(item)}</div>
    </nav>
  );
}
