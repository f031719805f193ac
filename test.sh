#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: first the release build,
# then the Debian package of it (built, checked with lintian, installed, started as a user and
# removed: tools/package/check-package.sh), then the whole suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer, then the fuzz targets (a clang build) over their corpora and a
# few seconds of fuzzing each.
# Arguments go to ctest (for example -R StartupTest). DEB=0 skips the package step, SANITIZE=0
# the second run, FUZZ=0 the fuzz step.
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
if [ "${DEB:-1}" != 0 ]; then
  ./tools/package/check-package.sh "${BUILD_DIR:-build}"
fi
if [ "${SANITIZE:-1}" != 0 ]; then
  # -O1 -g1: line numbers in the reports, and a build much quicker than -O2 -g.
  run_suite "${SANITIZE_BUILD_DIR:-build-sanitize}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DTREMOA_SANITIZE=ON
fi
if [ "${FUZZ:-1}" != 0 ]; then
  fuzz_dir=${FUZZ_BUILD_DIR:-build-fuzz}
  cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DTREMOA_FUZZ=ON
  cmake --build "$fuzz_dir" --target fuzz_all
  ./fuzz/check.sh "$fuzz_dir" "${FUZZ_SECONDS:-10}"
fi
