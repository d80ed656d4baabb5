import { useCallback, useEffect, useMemo, useRef, useState, type DependencyList } from "react";
import { invoke, type Args } from "../platform";
import { logFailure } from "./failures";

export interface CommandLoader<T> {
  data: T | null;
  isLoading: boolean;
  error: unknown;
  refetch: () => void;
}

/**
 * Calls a command when the screen opens and again whenever a dependency changes. An answer
 * replaces `data`; a rejection sets `error` and keeps the previous `data`. Only the newest call's
 * answer counts. With `args` null nothing is asked and `data` is null.
 */
export function useCommand<T = unknown>(
  cmd: string,
  args: Args | null = {},
  deps: DependencyList = [],
): CommandLoader<T> {
  const [data, setData] = useState<T | null>(null);
  const [isLoading, setLoading] = useState(true);
  const [error, setError] = useState<unknown>(null);
  const argsRef = useRef(args);
  argsRef.current = args;
  const latest = useRef(0);

  const run = useCallback(() => {
    const ticket = ++latest.current;
    const current = argsRef.current;
    if (current === null) {
      setData(null);
      setError(null);
      setLoading(false);
      return;
    }
    setLoading(true);
    invoke<T>(cmd, current).then(
      (value) => {
        if (ticket !== latest.current) return;
        setData(value);
        setError(null);
        setLoading(false);
      },
      (reason: unknown) => {
        logFailure(cmd, reason);
        if (ticket !== latest.current) return;
        setError(reason);
        setLoading(false);
      },
    );
  }, [cmd]);

  useEffect(() => {
    run();
    return () => {
      // An answer that comes after the screen left or after a newer call is dropped.
      latest.current += 1;
    };
    // The caller's own dependencies, passed through as useEffect takes them.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, [run, ...deps]);

  return { data, isLoading, error, refetch: run };
}

/**
 * One record by its arguments, asked again only when they change in value; null while there are
 * no arguments or the record is absent. A failed read keeps the record shown before.
 */
// The caller names the record type the command answers, as with invoke.
// eslint-disable-next-line @typescript-eslint/no-unnecessary-type-parameters -- see above
export function useRecord<T>(cmd: string, args: Args | null): T | null {
  const key = args === null ? "" : JSON.stringify(args);
  return useCommand<T | null>(cmd, args, [key]).data ?? null;
}

/** The list a command answers when the screen opens; empty until then, or when the answer is no list. */
export function useCommandList<T>(cmd: string, args: Args = {}, deps: DependencyList = []): T[] {
  const { data } = useCommand<T[]>(cmd, args, deps);
  return useMemo(() => (Array.isArray(data) ? data : []), [data]);
}
