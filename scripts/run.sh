#!/usr/bin/env bash
# Sets up, builds and starts the viewer.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" normal
exec "$top/build/normal/src/pelagon" "$@"
