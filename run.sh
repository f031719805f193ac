#!/usr/bin/env bash
# Installs what is missing, builds a release build in build/ and starts トレモア from there.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "画面（ディスプレイ）がありません。デスクトップ上で実行してください。 / No display found: run this on a desktop." >&2
  exit 1
fi
exec ./build/tremoa "$@"
