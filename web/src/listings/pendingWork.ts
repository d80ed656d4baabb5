import { useCallback, useEffect, useMemo, useRef } from "react";

/**
 * Runs the last scheduled work after a quiet time. Work still waiting when the owner goes
 * away runs at once, so nothing typed is dropped; it was bound to its product when scheduled.
 */
export function usePendingWork(quietMs: number) {
  const pending = useRef<{ timer: ReturnType<typeof setTimeout>; work: () => void } | null>(null);

  const cancel = useCallback(() => {
    if (pending.current) clearTimeout(pending.current.timer);
    pending.current = null;
  }, []);

  const schedule = useCallback(
    (work: () => void) => {
      cancel();
      const timer = setTimeout(() => {
        pending.current = null;
        work();
      }, quietMs);
      pending.current = { timer, work };
    },
    [quietMs, cancel],
  );

  useEffect(
    () => () => {
      const waiting = pending.current;
      if (!waiting) return;
      clearTimeout(waiting.timer);
      pending.current = null;
      waiting.work();
    },
    [],
  );

  return useMemo(
    () => ({ schedule, cancel, isPending: () => pending.current !== null }),
    [schedule, cancel],
  );
}
