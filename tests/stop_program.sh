# Sourced by the scripts that start the desktop program inside a virtual display.
# shellcheck shell=bash

# Ends the program `$1` and the children it started (the upload server among them) by their ids:
# a polite signal first, then a forced one for whatever is still there a second later.
stop_program() {
  local pid=$1 children
  children=$(pgrep -P "$pid" || true)
  kill "$pid" 2>/dev/null
  sleep 1
  # shellcheck disable=SC2086  # one id per word
  kill -9 "$pid" $children 2>/dev/null
  wait "$pid" 2>/dev/null
}
