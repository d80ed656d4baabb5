import * as Dialog from "@radix-ui/react-dialog";
import type { ReactNode } from "react";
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

/** A modal dialog: focus stays inside, Escape and a click outside close it. */
export function Modal({ open, onOpenChange, title, hideTitle = false, children }: ModalProps) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="modal-overlay" />
        <Dialog.Content className="modal" aria-describedby={undefined}>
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
