import { useCallback, useEffect, useMemo, useRef, useState, type DependencyList } from "react";
import { invokeNamed, type CommandAnswer, type CommandArgs, type CommandName } from "../platform";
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
export function useCommand<K extends CommandName, T = CommandAnswer<K>>(
  cmd: K,
  args: CommandArgs<K> | null = {},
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
    invokeNamed(cmd, current).then(
      (value) => {
        if (ticket !== latest.current) return;
        setData(value as T);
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
export function useRecord<K extends CommandName>(
  cmd: K,
  args: CommandArgs<K> | null,
): CommandAnswer<K> | null {
  const key = args === null ? "" : JSON.stringify(args);
  return useCommand(cmd, args, [key]).data ?? null;
}

/** The element type of a command's list answer. */
export type ListItem<K extends CommandName> =
  CommandAnswer<K> extends readonly (infer E)[] | null ? E : never;

/** The list a command answers when the screen opens; empty until then, or when the answer is no list. */
export function useCommandList<K extends CommandName>(
  cmd: K,
  args: CommandArgs<K> = {},
  deps: DependencyList = [],
): ListItem<K>[] {
  const { data } = useCommand<K, ListItem<K>[] | null>(cmd, args, deps);
  return useMemo(() => (Array.isArray(data) ? data : []), [data]);
}
