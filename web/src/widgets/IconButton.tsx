import type { ReactNode } from "react";
import { Button } from "./Button";
import { Icon } from "./icons";
import { Tooltip } from "./Tooltip";

/** An icon-only button named by its tooltip text, with a spinner while its work runs. */
export function IconButton(props: {
  label: string;
  icon: ReactNode;
  busy?: boolean;
  /** How far the button's job has come, shown beside the spinner while it runs. */
  progress?: string;
  disabled?: boolean;
  className?: string;
  onClick: () => void;
}) {
  return (
    <Tooltip text={props.label} delay={10}>
      <Button
        variant="icon"
        className={props.className}
        aria-label={props.label}
        aria-busy={props.busy === true}
        disabled={props.disabled}
        onClick={props.onClick}
      >
        {props.busy ? Icon.spinner : props.icon}
        {props.busy && props.progress !== undefined && (
          <span className="icon-progress">{props.progress}</span>
        )}
      </Button>
    </Tooltip>
  );
}
