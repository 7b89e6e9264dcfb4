#!/usr/bin/env bash
# Installs what Korvel needs, builds what runs (not the tests: scripts/test.sh builds those) and
# starts the desktop program. KORVEL_NO_START=1 stops after the build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target korvel-programs

if [ -n "${KORVEL_NO_START:-}" ]; then
  exit 0
fi
exec build/bin/korvel
