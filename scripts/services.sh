# Sourced by test.sh: starts the services that the tests need and exports how
# to reach them. A service that cannot start fails the run; tests never skip.

services_start() {
  start_xvfb && start_cups
}

services_stop() {
  [ -n "${PELAGON_XVFB_PID:-}" ] && kill "$PELAGON_XVFB_PID" 2>/dev/null
  if declare -F cups_stop >/dev/null; then
    cups_stop
  elif [ -n "${PELAGON_CUPSD_PID:-}" ]; then
    kill "$PELAGON_CUPSD_PID" 2>/dev/null
  fi
  return 0
}

start_xvfb() {
  local n
  for n in $(seq 91 120); do
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    PELAGON_XVFB_PID=$!
    for _ in $(seq 1 50); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export PELAGON_TEST_DISPLAY=":$n"
        echo "Xvfb on :$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$PELAGON_XVFB_PID" 2>/dev/null
  done
  echo "Xvfb could not start" >&2
  return 1
}

# A private cupsd for the printing tests; see scripts/cups/.
start_cups() {
  if [ -x scripts/cups/start.sh ]; then
    # shellcheck disable=SC1091
    source scripts/cups/start.sh
    cups_start
  else
    return 0
  fi
}
