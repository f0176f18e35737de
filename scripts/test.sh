#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build (all tests, including
# the CUPS and X server ones), the sanitizer build (unit tests again) and the
# fuzz targets (60 s each over their committed seeds).
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
fail=0
step() { echo; echo "== $* (at ${SECONDS}s)"; }

step setup
bash scripts/setup.sh || exit 1

step build normal, asan and fuzz
export NINJA_QUIET=1
( bash scripts/build.sh normal ) > build-normal.log 2>&1 &
p1=$!
( bash scripts/build.sh asan ) > build-asan.log 2>&1 &
p2=$!
( bash scripts/build.sh fuzz ) > build-fuzz.log 2>&1 &
p3=$!
for p in $p1 $p2 $p3; do
  if ! wait $p; then fail=1; fi
done
for k in normal asan fuzz; do
  if grep -q -E 'error|FAILED' build-$k.log; then
    echo "-- build $k:"; grep -E -B2 -A8 'error|FAILED' build-$k.log | head -n 80
  fi
done
[ $fail -eq 0 ] || { echo "build failed"; exit 1; }

step services
# shellcheck source=services.sh
source scripts/services.sh
services_start || { echo "services could not start"; exit 1; }
trap services_stop EXIT

step fuzz targets, 60 s each, in the background
fuzz_pids=()
mkdir -p build/fuzz/runs
for f in build/fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  n="${f##*/fuzz_}"
  seeds="fuzz/corpus/$n"
  work="build/fuzz/runs/$n"
  rm -rf "$work"; mkdir -p "$work"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null
  if [ "$n" = emf_playback ]; then
    # The shared corpus's smaller files are extra seeds (not kept in the repository).
    for e in ../shared/emf-corpus/files/*/*.emf; do
      [ -f "$e" ] && [ "$(stat -c %s "$e")" -lt 65536 ] &&
        cp "$e" "$work/$(basename "$(dirname "$e")")-$(basename "$e")"
    done
  fi
  ( cd build/fuzz/runs && "$top/$f" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$top/$work" > "$n.log" 2>&1 ) &
  fuzz_pids+=("$!:$n")
done

step unit and integration tests, normal build
ctest --test-dir build/normal --output-on-failure -j"$(nproc)" --timeout 300 || fail=1

step unit tests, sanitizer build
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -L unit --output-on-failure -j"$(nproc)" --timeout 600 || fail=1

step fuzz results
for entry in "${fuzz_pids[@]}"; do
  pid="${entry%%:*}"; n="${entry#*:}"
  if wait "$pid"; then
    echo "fuzz $n: ok ($(grep -E 'stat::number_of_executed_units' build/fuzz/runs/$n.log | awk '{print $2}') runs)"
  else
    echo "fuzz $n: FAILED"; tail -n 60 "build/fuzz/runs/$n.log"; fail=1
  fi
done

echo
if [ $fail -eq 0 ]; then echo "all tests passed"; else echo "some tests FAILED"; fi
exit $fail
