#!/usr/bin/env bash
# Builds Qt 6.4.2 (Core, Gui, Widgets, PrintSupport, Test, the windows and offscreen platform
# plugins, the windowsvista style, the ico plugin) and GoogleTest for MinGW-w64, once per
# machine, into ${TREMOA_CACHE:-$HOME/.cache/tremoa}/qt-6.4.2-mingw64.
# The source is Debian's qt6-base, the same version as the host Qt that serves as QT_HOST_PATH.
# Progress goes to stderr and to the log in the cache folder; the last line on stdout is the
# prefix. A stamp written last marks a finished prefix; a run that finds it returns at once.
#
#   TREMOA_CACHE=DIR        cache folder (default ~/.cache/tremoa)
#   TREMOA_KEEP_BUILD=1     keep the source and build trees after a successful build
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
toolchain=$here/mingw-toolchain.cmake

cache=${TREMOA_CACHE:-$HOME/.cache/tremoa}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
qt_version=6.4.2
prefix=$cache/qt-$qt_version-mingw64
stamp=$prefix/.tremoa-complete
log=$cache/build-qt.log
src_root=$cache/src
build_root=$cache/build
apt_dir=$cache/apt-src

say() { echo "build-qt: $*" >&2; }
die() { say "error: $*"; exit 1; }

# --- Debian packages -------------------------------------------------------------------------

packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 nsis dpkg-dev xz-utils
  cmake ninja-build perl googletest qt6-base-dev qt6-base-dev-tools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Wait for another apt or dpkg run rather than fail on its lock.
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y \
    --no-install-recommends "${missing[@]}" >&2
fi

host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case "$host_qt" in
  "$qt_version"+*|"$qt_version"-*) ;;
  *) die "host Qt is $host_qt; the cross build needs the very same version, $qt_version" ;;
esac
# The source version of a binNMU drops its +bN.
src_version=${host_qt%+b[0-9]*}
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
[ -f "$host_cmake_dir/Qt6/Qt6Config.cmake" ] || die "no host Qt6 in $host_cmake_dir"

# --- The recipe ------------------------------------------------------------------------------

qt_args=(
  -G Ninja
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  # Debian keeps the host Qt's CMake files in the multiarch folder, not under /usr/lib/cmake.
  -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_separate_debug_info=OFF
  # Whole modules the program does not use.
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF
  # Image plugins other than ico.
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  # Only gates the separate qdirect2d platform plugin; Direct2D itself stays on.
  -DFEATURE_direct2d1_1=OFF
  # Debian's tarball lacks src/3rdparty/wintab.
  -DFEATURE_tabletevent=OFF
  # Debian's cross.patch turns it on for cross builds; it needs a target build of its own.
  -DFEATURE_androiddeployqt=OFF
  # Nothing from the host: bundled zlib, pcre2, harfbuzz, freetype, libpng, double-conversion.
  -DFEATURE_pkg_config=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_doubleconversion=OFF
)
gtest_args=(
  -G Ninja
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_GMOCK=ON
)
patches=()
if [ -d "$here/patches" ]; then
  while IFS= read -r f; do patches+=("$f"); done < <(find "$here/patches" -name '*.patch' | sort)
fi
recipe=$( {
  echo "qt6-base $src_version"
  printf '%s\n' "${qt_args[@]}" "${gtest_args[@]}"
  [ ${#patches[@]} -eq 0 ] || cat "${patches[@]}"
} | sha256sum | cut -d' ' -f1)

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
  say "reusing $prefix"
  echo "$prefix"
  exit 0
fi

# One build at a time per cache.
exec 9>"$cache/.build-qt.lock"
flock 9
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
  echo "$prefix"
  exit 0
fi
[ -f "$stamp" ] && say "the recipe changed since $prefix was built: building it again"

start=$SECONDS
[ -f "$log" ] && mv -f "$log" "$log.old"
: >"$log"
say "log: $log"
on_exit() {
  local rc=$?
  [ "$rc" -eq 0 ] && return
  say "failed after $((SECONDS - start)) s; the end of $log:"
  tail -n 40 "$log" >&2
}
trap on_exit EXIT
step() {
  say "$* ($(date +%H:%M:%S), $((SECONDS - start)) s)"
  echo "=== $* ($(date)) load: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$log"
}

# Sets cpu_now to the user and system time of this script's finished children, in seconds.
child_cpu_seconds() {
  # Not in a pipe or $(...): a subshell has no children of its own.
  times >"$cache/.times"
  cpu_now=$(awk 'NR == 2 {
    n = split($1 " " $2, t, " "); s = 0
    for (i = 1; i <= n; i++) { split(t[i], p, "m"); s += p[1] * 60 + p[2] }
    printf "%d\n", s }' "$cache/.times")
  rm -f "$cache/.times"
}

# --- Source ----------------------------------------------------------------------------------

# A private apt configuration with deb-src entries of its own, copied from the machine's deb
# entries for this release: the machine's apt sources stay as they are.
write_private_sources() {
  local codename out=$apt_dir/sources.list.d
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  rm -rf "$out"
  mkdir -p "$out"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v code="$codename" '
      function flush(  n, s, i, keep) {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && uris != "" && enabled != "no") {
          n = split(suites, s, /[ \t]+/); keep = ""
          for (i = 1; i <= n; i++) if (s[i] ~ ("^" code)) keep = keep " " s[i]
          if (keep != "") {
            print "Types: deb-src"; print "URIs: " uris; print "Suites:" keep
            print "Components: " comps
            if (signed != "") print "Signed-By: " signed
            print ""
          }
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }
      {
        key = tolower($1); val = $0; sub(/^[^:]*:[ \t]*/, "", val)
        if (key == "types:") types = val
        else if (key == "uris:") uris = val
        else if (key == "suites:") suites = val
        else if (key == "components:") comps = val
        else if (key == "signed-by:") signed = val
        else if (key == "enabled:") enabled = tolower(val)
      }
      END { flush() }' "$f" >>"$out/tremoa-src.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v code="$codename" '
      $1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opts = opts $i " "; i++ } opts = opts $i " "; i++ }
        if ($(i + 1) ~ ("^" code)) { $1 = "deb-src"; print }
      }' "$f" >>"$out/tremoa-src.list"
  done
  if ! grep -qs . "$out/tremoa-src.sources" "$out/tremoa-src.list"; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\n' \
      "$codename" >"$out/tremoa-src.sources"
  fi
}

apt_private() {
  apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
    -o APT::Sandbox::User="$(id -un)" "$@"
}

dsc=$src_root/qt6-base_${src_version#*:}.dsc
if [ ! -f "$dsc" ]; then
  step "fetching qt6-base $src_version source"
  write_private_sources
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$src_root"
  apt_private update >>"$log" 2>&1
  (cd "$src_root" && apt_private --download-only source "qt6-base=$src_version") >>"$log" 2>&1
fi
srcdir=$src_root/qt6-base-${qt_version}+dfsg
step "unpacking $(basename "$dsc")"
rm -rf "$srcdir"
dpkg-source --no-check -x "$dsc" "$srcdir" >>"$log" 2>&1
for p in "${patches[@]}"; do
  echo "applying $p" >>"$log"
  patch -d "$srcdir" -p1 --forward <"$p" >>"$log" 2>&1
done

# --- Qt --------------------------------------------------------------------------------------

rm -rf "$prefix" "$build_root"
mkdir -p "$build_root"
qt_build=$build_root/qt6-base
gtest_build=$build_root/googletest
jobs=$(nproc)

step "configuring Qt"
nice cmake -S "$srcdir" -B "$qt_build" "${qt_args[@]}" >>"$log" 2>&1
step "building Qt with $jobs jobs under nice"
qt_start=$SECONDS
child_cpu_seconds
cpu_before=$cpu_now
nice cmake --build "$qt_build" --parallel "$jobs" >>"$log" 2>&1
qt_seconds=$((SECONDS - qt_start))
child_cpu_seconds
qt_cpu=$((cpu_now - cpu_before))
step "installing Qt"
cmake --install "$qt_build" --strip >>"$log" 2>&1

# --- GoogleTest ------------------------------------------------------------------------------

step "building GoogleTest"
nice cmake -S /usr/src/googletest -B "$gtest_build" "${gtest_args[@]}" >>"$log" 2>&1
nice cmake --build "$gtest_build" --parallel "$jobs" >>"$log" 2>&1
cmake --install "$gtest_build" >>"$log" 2>&1

# --- Done ------------------------------------------------------------------------------------

if [ "${TREMOA_KEEP_BUILD:-0}" != 1 ]; then
  rm -rf "$build_root" "$srcdir"
fi
echo "$recipe" >"$stamp"
total=$((SECONDS - start))
step "done"
size=$(du -sh "$prefix" | cut -f1)
say "Qt build took $((qt_seconds / 60)) min $((qt_seconds % 60)) s ($((qt_cpu / 60)) CPU-minutes); all told $((total / 60)) min $((total % 60)) s; $prefix holds $size"
echo "wall: qt build ${qt_seconds} s (cpu ${qt_cpu} s), total ${total} s, prefix ${size}" >>"$log"
echo "$prefix"
