import { useEffect, useState } from "react";
import { Link } from "react-router";
import { loggedAs } from "../../state/failures";

export interface NoticeRecord {
  title: string;
  description: string;
  link?: string;
  link_text: string;
  show?: boolean;
  type: string;
}

const NOTICE_BASE = import.meta.env.VITE_KESTRUNE_NOTICE_BASE ?? "";

/** The maker's notice, asked once per mount; null until it arrives, and when it fails. */
export function useNotice(): NoticeRecord | null {
  const [notice, setNotice] = useState<NoticeRecord | null>(null);
  useEffect(() => {
    if (NOTICE_BASE === "") return;
    let live = true;
    fetch(`${NOTICE_BASE}/noti`, { headers: { "Content-Type": "application/json" } })
      .then((res) => res.json() as Promise<unknown>)
      .then((record) => {
        if (live && record !== null && typeof record === "object")
          setNotice(record as NoticeRecord);
      })
      .catch(loggedAs("noti"));
    return () => {
      live = false;
    };
  }, []);
  return notice;
}

const isWebAddress = (link: string) => /^https?:\/\//i.test(link);

/**
 * The notice's button. Only a warning's own path stays in the window; any other link is an
 * ordinary anchor that the window hands to the system browser, and only http(s) is offered.
 */
function NoticeLink({ notice }: { notice: NoticeRecord }) {
  const link = notice.link ?? "";
  if (notice.type === "warning" && link.startsWith("/")) {
    return (
      <Link className="alert-button" to={link}>
        {notice.link_text}
      </Link>
    );
  }
  if (isWebAddress(link)) {
    return (
      <a className="alert-button" href={link} target="_blank" rel="noopener noreferrer">
        {notice.link_text}
      </a>
    );
  }
  return <span className="alert-button inactive">{notice.link_text}</span>;
}

const ICON = (
  <svg
    className="alert-icon"
    viewBox="0 0 24 24"
    width="20"
    height="20"
    fill="none"
    stroke="currentColor"
    strokeWidth="2"
    aria-hidden="true"
  >
    <circle cx="12" cy="12" r="10" />
    <path d="M12 8v5M12 16h.01" />
  </svg>
);

export function NoticeBanner({ notice }: { notice: NoticeRecord | null }) {
  if (!notice || !notice.title || notice.show !== true) return null;
  if (notice.type !== "warning" && notice.type !== "info")
    return <div className="notice-space" data-notice="" />;
  return (
    <div className={`alert alert-${notice.type}`} role="alert" data-notice={notice.type}>
      {ICON}
      <div className="alert-body">
        <div className="alert-title">{notice.title}</div>
        <div className="alert-row">
          <div className="alert-text">{notice.description}</div>
          <NoticeLink notice={notice} />
        </div>
      </div>
    </div>
  );
}
