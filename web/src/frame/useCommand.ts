import { useCallback, useEffect, useRef, useState, type DependencyList } from "react";
import { invoke, type Args } from "../platform";

export interface CommandLoader<T> {
  data: T | null;
  isLoading: boolean;
  error: unknown;
  refetch: () => void;
}

/**
 * Calls a command when the screen opens and again whenever a dependency changes. An answer
 * replaces `data`; a rejection sets `error` and keeps the previous `data`.
 */
export function useCommand<T = unknown>(cmd: string, args: Args = {}, deps: DependencyList = []): CommandLoader<T> {
  const [data, setData] = useState<T | null>(null);
  const [isLoading, setLoading] = useState(true);
  const [error, setError] = useState<unknown>(null);
  const argsRef = useRef(args);
  argsRef.current = args;
  const mounted = useRef(true);

  const run = useCallback(() => {
    setLoading(true);
    invoke<T>(cmd, argsRef.current).then(
      (value) => {
        if (!mounted.current) return;
        setData(value);
        setError(null);
        setLoading(false);
      },
      (reason: unknown) => {
        console.error(cmd, reason);
        if (!mounted.current) return;
        setError(reason);
        setLoading(false);
      },
    );
  }, [cmd]);

  useEffect(() => {
    mounted.current = true;
    run();
    return () => {
      mounted.current = false;
    };
  }, [run, ...deps]);

  return { data, isLoading, error, refetch: run };
}
