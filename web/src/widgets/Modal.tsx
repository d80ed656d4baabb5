import * as Dialog from "@radix-ui/react-dialog";
import { useLayoutEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import { Button } from "./Button";
import { isSubmittingEnter } from "./enterKey";
import { Icon } from "./icons";
import { widgetTexts } from "./texts";

export interface ModalProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The dialog's accessible name; shown as its heading unless `hideTitle` is set. */
  title: string;
  hideTitle?: boolean;
  children: ReactNode;
}

/**
 * Enter in a one-line field of the dialog presses the dialog's main button when it has exactly
 * one (drawn as primary) and it is enabled. Fields of popovers opened from the dialog live
 * outside its element and keep their own Enter.
 */
function pressMainButton(event: KeyboardEvent<HTMLDivElement>) {
  if (!isSubmittingEnter(event)) return;
  const dialog = event.currentTarget;
  if (!(event.target instanceof Node) || !dialog.contains(event.target)) return;
  const main = dialog.querySelectorAll<HTMLButtonElement>("button.primary");
  const button = main.length === 1 ? main[0] : undefined;
  if (!button || button.disabled) return;
  event.preventDefault();
  button.click();
}

/**
 * A modal dialog: focus stays inside, Escape and a click outside close it, Enter in a field
 * presses its main button, and focus goes back to what held it when the dialog opened (the
 * button that opened it), as it closes.
 */
export function Modal({ open, onOpenChange, title, hideTitle = false, children }: ModalProps) {
  const opener = useRef<HTMLElement | null>(null);
  // Taken before the dialog moves focus inside itself.
  useLayoutEffect(() => {
    if (open && document.activeElement instanceof HTMLElement)
      opener.current = document.activeElement;
  }, [open]);
  const returnFocus = (event: Event) => {
    const target = opener.current;
    opener.current = null;
    if (!target?.isConnected) return;
    event.preventDefault();
    target.focus();
  };
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="modal-overlay" />
        <Dialog.Content
          className="modal"
          aria-describedby={undefined}
          onCloseAutoFocus={returnFocus}
          onKeyDown={pressMainButton}
        >
          <Dialog.Title className={hideTitle ? "sr-only" : "modal-title"}>{title}</Dialog.Title>
          {children}
          <Dialog.Close asChild>
            <Button variant="plain" className="modal-close" aria-label={widgetTexts.close}>
              {Icon.close}
            </Button>
          </Dialog.Close>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
