import { forwardRef, type ButtonHTMLAttributes } from "react";

export type ButtonVariant = "default" | "primary" | "danger" | "icon" | "plain";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  /**
   * "icon" is a square button holding an icon only (it needs an `aria-label`); "plain" takes its
   * whole look from `className`, for the few controls drawn as something else (tabs, swatches,
   * page numbers).
   */
  variant?: ButtonVariant;
}

const VARIANT_CLASS: Record<ButtonVariant, string> = {
  default: "button",
  primary: "button primary",
  danger: "button danger",
  icon: "icon-button",
  plain: "",
};

/**
 * The one button of the interface: every screen and widget draws its buttons with it, so none
 * falls back to the browser's own look. It is a plain button unless `type` says otherwise, and
 * passes its ref on, so menus and popovers can use it as their trigger.
 */
export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = "default", className, type = "button", ...rest },
  ref,
) {
  const classes = [VARIANT_CLASS[variant], className].filter(Boolean).join(" ");
  return <button ref={ref} type={type} className={classes} {...rest} />;
});
