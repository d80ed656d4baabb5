import * as Toast from "@radix-ui/react-toast";
import { useEffect, useState } from "react";
import {
  DEFAULT_TOAST_DURATION_MS,
  dismissToast,
  subscribeToasts,
  type ToastItem,
} from "../state/toastStore";
import { Button } from "../widgets/Button";
import { svg } from "../widgets/svg";
import { widgetTexts } from "../widgets/texts";

const CLOSE_ICON = svg(<path d="M6 6l12 12M18 6L6 18" />, undefined, 16);

/** The toast region: swipe right to close, F8 to focus, timers pause on hover and focus. */
export function Toaster() {
  const [items, setItems] = useState<ToastItem[]>([]);
  useEffect(() => subscribeToasts(setItems), []);
  return (
    <Toast.Provider duration={DEFAULT_TOAST_DURATION_MS} swipeDirection="right" swipeThreshold={50}>
      {items.map((t) => (
        <Toast.Root
          key={t.id}
          className="toast"
          open={t.open}
          duration={t.duration}
          onOpenChange={(open) => {
            if (!open) dismissToast(t.id);
          }}
        >
          <Toast.Title className="toast-title">{t.title}</Toast.Title>
          {t.description !== undefined && (
            <Toast.Description className="toast-description">{t.description}</Toast.Description>
          )}
          {t.cause !== undefined && (
            <Toast.Description className="toast-cause">{t.cause}</Toast.Description>
          )}
          <Toast.Close asChild>
            <Button variant="plain" className="toast-close" aria-label={widgetTexts.close}>
              {CLOSE_ICON}
            </Button>
          </Toast.Close>
        </Toast.Root>
      ))}
      <Toast.Viewport className="toast-viewport" />
    </Toast.Provider>
  );
}
