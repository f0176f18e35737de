#!/usr/bin/env bash
# build.sh KIND: configures and builds one of the project's builds under build/KIND.
#   normal  g++, optimised with debug info: the viewer, all tests, benchmarks
#   asan    g++ with AddressSanitizer and UndefinedBehaviorSanitizer: unit tests
#   fuzz    clang 14 with libFuzzer: the fuzz targets
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-normal}"
dir="$top/build/$kind"
case "$kind" in
  normal) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)   args=(-DCMAKE_BUILD_TYPE=Debug -DPELAGON_SANITIZE=ON -DPELAGON_BENCH=OFF -DPELAGON_APP=OFF
                -DCMAKE_CXX_FLAGS=-O1) ;;
  fuzz)   args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELAGON_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14) ;;
  *) echo "build.sh: unknown build '$kind'" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" >/dev/null
fi
cmake --build "$dir" -- -j"$(nproc)" ${NINJA_QUIET:+--quiet}
