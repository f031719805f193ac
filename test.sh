#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: first the release build,
# then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Arguments go to ctest (for example -R StartupTest). SANITIZE=0 skips the second run.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh

CTEST_ARGS=("$@")

# run_suite <build folder> <cmake options...>
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" ${CTEST_ARGS[@]+"${CTEST_ARGS[@]}"})
}

run_suite "${BUILD_DIR:-build}" -DCMAKE_BUILD_TYPE=Release
if [ "${SANITIZE:-1}" != 0 ]; then
  run_suite "${SANITIZE_BUILD_DIR:-build-sanitize}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTREMOA_SANITIZE=ON
fi
