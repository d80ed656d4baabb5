import * as Dialog from "@radix-ui/react-dialog";
import { useLayoutEffect, useRef, type ReactNode } from "react";
import { Button } from "./Button";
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
 * A modal dialog: focus stays inside, Escape and a click outside close it, and focus goes back
 * to what held it when the dialog opened (the button that opened it), as it closes.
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
