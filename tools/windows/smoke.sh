#!/usr/bin/env bash
# Cross-builds tools/windows/smoke against the cached MinGW Qt and GoogleTest (built by
# build-qt.sh when missing) and runs it under Wine with ctest; then checks that a failing
# test makes ctest fail. Exits 0 when both hold.
#
#   TREMOA_CACHE=DIR   cache folder (default ~/.cache/tremoa); the Wine prefix lives there too
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${TREMOA_CACHE:-$HOME/.cache/tremoa}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
export TREMOA_CACHE=$cache

say() { echo "smoke: $*" >&2; }
start=$SECONDS

prefix=$("$here/build-qt.sh" | tail -n 1)
[ -f "$prefix/.tremoa-complete" ] || { say "no finished Qt in $prefix"; exit 1; }

build=$cache/smoke-build
rm -rf "$build"
say "building (${build})"
cmake -S "$here/smoke" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQT_HOST_PATH=/usr -DTREMOA_QT_PREFIX="$prefix" >"$build.log" 2>&1 ||
  { tail -n 40 "$build.log" >&2; exit 1; }
cmake --build "$build" --parallel "$(nproc)" >>"$build.log" 2>&1 ||
  { tail -n 40 "$build.log" >&2; exit 1; }

# --- Wine ------------------------------------------------------------------------------------

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wine" ] || { say "no $wine (Debian package wine64)"; exit 1; }

to_windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
winepath="$(to_windows_path "$prefix/bin")"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  dir=$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)")")
  case ";$winepath;" in *";$(to_windows_path "$dir");"*) ;; *) winepath+=";$(to_windows_path "$dir")" ;; esac
done

export WINEPREFIX=$cache/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko install dialogs.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH=$winepath
# Wine windows stay invisible: the tests use the offscreen platform.
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "creating the Wine prefix $WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
  # The registry is written when the server ends.
  "$wineserver" -w
fi
# A server that outlives each test process saves seconds a test; it ends a minute after
# the last Wine process. One already running (exit code 2) serves as well. Starting Wine
# once before ctest keeps its first test from waiting on the server and the prefix update.
"$wineserver" -p60 >/dev/null 2>&1 </dev/null || true
"$wine" cmd /c exit >/dev/null 2>&1 || true

# --- Tests -----------------------------------------------------------------------------------

say "ctest under Wine"
ctest --test-dir "$build" --output-on-failure --timeout 120 >&2

say "ctest again with one test made to fail"
if TREMOA_SMOKE_FAIL=1 ctest --test-dir "$build" --timeout 120 >"$build/failing-run.log" 2>&1; then
  cat "$build/failing-run.log" >&2
  say "error: ctest passed although a test failed"
  exit 1
fi
grep -E "tests passed|FailsWhenAsked" "$build/failing-run.log" >&2 || true
say "a failing test fails ctest, as it should"
say "passed in $((SECONDS - start)) s"
