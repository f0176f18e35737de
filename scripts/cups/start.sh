#!/usr/bin/env bash
# Sourced by scripts/services.sh. cups_start starts a private cupsd for the
# printing tests: its configuration, spool, logs and socket live under
# build/cups/, it listens only on a Unix socket there, and it serves one
# cups-pdf queue that writes PDFs to build/cups/pdf/. It exports
#   CUPS_SERVER            the socket, so that Qt and libcups see only this server
#   PELAGON_CUPS_QUEUE     the queue's name (also the server's default queue)
#   PELAGON_CUPS_PDF_DIR   where the queue's PDFs arrive
# cups-pdf reads its settings only from /etc/cups/, from cups-pdf-<name>.conf
# where the device URI is cups-pdf:/<name>; that one file is written there and
# removed again by cups_stop. A server that cannot start fails the call.

cups_start() {
  local top root queue sock i
  top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  root="$top/build/cups"
  # One queue name per checkout, so that parallel checkouts do not share the
  # cups-pdf settings file.
  queue="pelagon-pdf-$(printf '%s' "$top" | md5sum | cut -c1-8)"
  sock="$root/run/cups.sock"

  for tool in cupsd lpadmin lpstat; do
    command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || {
      echo "cups_start: $tool is missing (packages cups, cups-client)" >&2; return 1; }
  done
  [ -x /usr/lib/cups/backend/cups-pdf ] || {
    echo "cups_start: the cups-pdf backend is missing (package printer-driver-cups-pdf)" >&2; return 1; }

  cups_stop
  rm -rf "$root"
  mkdir -p "$root/conf/ppd" "$root/log" "$root/run" "$root/pdf" "$root/pdf-spool"
  # cupsd wants its own folders to exist; it runs filters as lp.
  mkdir -p "$root/spool" "$root/tmp" "$root/cache" "$root/state"
  chgrp lp "$root/spool" "$root/tmp" "$root/cache" "$root/state"
  chmod 0710 "$root/spool"
  chmod 01770 "$root/tmp"
  chmod 0770 "$root/cache" "$root/state"
  chmod 0755 "$root" "$root/run"
  chmod 0777 "$root/pdf" "$root/pdf-spool"

  cat > "$root/conf/cups-files.conf" <<CONF
ServerRoot $root/conf
RequestRoot $root/spool
TempDir $root/tmp
CacheDir $root/cache
StateDir $root/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
SystemGroup root
User lp
Group lp
FileDevice No
Sandboxing Relaxed
CONF

  cat > "$root/conf/cupsd.conf" <<CONF
Listen $sock
LogLevel info
WebInterface No
Browsing No
BrowseLocalProtocols none
DefaultShared No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

  if ! cat > "/etc/cups/cups-pdf-$queue.conf" 2>/dev/null <<CONF
Out $root/pdf
AnonDirName $root/pdf
Spool $root/pdf-spool
Label 0
TitlePref 1
AnonUMask 0000
UserUMask 0000
Log $root/log
LogType 3
CONF
  then
    echo "cups_start: cannot write /etc/cups/cups-pdf-$queue.conf (needs root)" >&2
    return 1
  fi
  PELAGON_CUPS_PDF_CONF="/etc/cups/cups-pdf-$queue.conf"

  /usr/sbin/cupsd -f -c "$root/conf/cupsd.conf" -s "$root/conf/cups-files.conf" \
    >"$root/log/cupsd.out" 2>&1 &
  PELAGON_CUPSD_PID=$!
  export CUPS_SERVER="$sock"

  for i in $(seq 1 100); do
    if [ -S "$sock" ] && lpstat -r >/dev/null 2>&1; then
      break
    fi
    if ! kill -0 "$PELAGON_CUPSD_PID" 2>/dev/null; then
      echo "cups_start: cupsd exited; see $root/log/" >&2
      cat "$root/log/cupsd.out" "$root/log/error_log" 2>/dev/null | tail -n 20 >&2
      cups_stop
      return 1
    fi
    sleep 0.1
  done
  if ! lpstat -r >/dev/null 2>&1; then
    echo "cups_start: cupsd does not answer on $sock" >&2
    cups_stop
    return 1
  fi

  if ! /usr/sbin/lpadmin -p "$queue" -E -v "cups-pdf:/$queue" \
      -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o printer-error-policy=abort-job \
      >"$root/log/lpadmin.out" 2>&1 ||
     ! /usr/sbin/lpadmin -d "$queue" >>"$root/log/lpadmin.out" 2>&1; then
    echo "cups_start: could not add the queue $queue:" >&2
    cat "$root/log/lpadmin.out" >&2
    cups_stop
    return 1
  fi

  export PELAGON_CUPS_QUEUE="$queue"
  export PELAGON_CUPS_PDF_DIR="$root/pdf"
  echo "cupsd on $sock, queue $queue writing to $root/pdf"
  return 0
}

cups_stop() {
  if [ -n "${PELAGON_CUPSD_PID:-}" ]; then
    kill "$PELAGON_CUPSD_PID" 2>/dev/null
    wait "$PELAGON_CUPSD_PID" 2>/dev/null
    PELAGON_CUPSD_PID=""
  fi
  if [ -n "${PELAGON_CUPS_PDF_CONF:-}" ]; then
    rm -f "$PELAGON_CUPS_PDF_CONF"
    PELAGON_CUPS_PDF_CONF=""
  fi
  return 0
}
