#!/usr/bin/env bash
# Checks the Debian package as a pharmacy's machine meets it: builds it from the release build,
# checks it with lintian, installs an older copy of it and starts the program as an unprivileged
# user (nobody) with a fresh home, installs the package over it (that user's files stay), starts
# it again as nobody, as nobody with a read-only home and as root, checks where each one's files
# went and that nothing was written under /usr, checks the menu entry and the software metadata,
# and removes the package (also when a check fails; the users' files stay).
# The install part needs root, or sudo without a password; without either it says so and skips.
#   tools/package/check-package.sh [build folder]     (./test.sh runs it; DEB=0 skips it there)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The part that installs, as root: check-package.sh --installed <deb>
if [ "${1:-}" = --installed ]; then
  deb=$(realpath "$2")
  # One check at a time on this machine: each installs and removes the same package.
  exec 9>/var/lock/tremoa-package-check.lock
  flock 9
  if dpkg-query -W -f='${Status}' tremoa 2>/dev/null | grep -q "install ok installed"; then
    echo "tremoa はインストール済みのため、パッケージの確認を省きます / tremoa is installed" \
      "on this machine: package check skipped (apt-get remove tremoa to run it)"
    exit 0
  fi
  scratch=$(mktemp -d)
  chmod 755 "$scratch"
  cleanup() {
    if dpkg-query -W -f='${Status}' tremoa 2>/dev/null | grep -q "install ok installed"; then
      dpkg --purge tremoa >/dev/null 2>&1 || echo "could not remove tremoa" >&2
    fi
    rm -rf "$scratch"
  }
  trap cleanup EXIT
  failures=0
  fail() {
    echo "package check: $*" >&2
    failures=$((failures + 1))
  }
  uid=$(id -u nobody)
  gid=$(id -g nobody)
  # start <home> <watch> <seconds> [setpriv options]: /usr/bin/tremoa, offscreen, ended by
  # SIGTERM once <watch> appears (or after <seconds> when it is "-").
  start() {
    local home=$1 watch=$2 seconds=$3
    shift 3
    "$here/start-and-end.sh" "$watch" "$seconds" "$@" env -i HOME="$home" PATH=/usr/bin:/bin \
      LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen /usr/bin/tremoa
  }
  as_nobody=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
  data=.local/share/トレモア
  # expect_mode <path> <mode> <owner>
  expect_mode() {
    local got
    got=$(stat -c '%a %U' "$1" 2>/dev/null || echo missing)
    [ "$got" = "$2 $3" ] || fail "$1: $got, expected $2 $3"
  }
  # Every file and folder under the given ones, with mode, owner and contents.
  snapshot() {
    find "$@" -printf '%p %m %u %s\n' | sort
    find "$@" -type f -exec sha256sum {} + | sort
  }

  # An older copy of the package, made from this one.
  version=$(dpkg-deb -f "$deb" Version)
  dpkg-deb -R "$deb" "$scratch/older"
  sed -i "s/^Version: .*/Version: $version~older/" "$scratch/older/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$scratch/older" "$scratch/tremoa_older.deb" >/dev/null
  rm -rf "$scratch/older"
  # dpkg alone is quicker; what the package needs is on the machine (tools/install-deps.sh).
  dpkg -i "$scratch/tremoa_older.deb" >"$scratch/dpkg.log" 2>&1 || {
    cat "$scratch/dpkg.log" >&2
    exit 1
  }

  # A user of the older version.
  mkdir "$scratch/nobody-a" && chown "$uid:$gid" "$scratch/nobody-a"
  start "$scratch/nobody-a" "$scratch/nobody-a/$data/作業用" 30 "${as_nobody[@]}" ||
    fail "the older version did not start and end as nobody"
  printf 'kept\r\n' >"$scratch/nobody-a/$data/作業用/mcsv.txt"
  chown "$uid:$gid" "$scratch/nobody-a/$data/作業用/mcsv.txt"
  before=$(snapshot "$scratch/nobody-a")

  # This version over it.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=120 "$deb" >"$scratch/apt.log" 2>&1 || {
    cat "$scratch/apt.log" >&2
    exit 1
  }
  [ "$(dpkg-query -W -f='${Version}' tremoa)" = "$version" ] || fail "the upgrade to $version failed"
  [ "$(snapshot "$scratch/nobody-a")" = "$before" ] || fail "the upgrade changed the user's files"

  stamp=$scratch/stamp
  touch "$stamp"
  mkdir "$scratch/nobody-b" && chown "$uid:$gid" "$scratch/nobody-b"
  start "$scratch/nobody-b" "$scratch/nobody-b/$data/作業用" 30 "${as_nobody[@]}" ||
    fail "the program did not start and end as nobody"
  for folder in "$data" "$data/作業用"; do expect_mode "$scratch/nobody-b/$folder" 700 nobody; done
  expect_mode "$scratch/nobody-b/$data/メモ.rtf" 600 nobody
  # A home the user cannot write: the program reports it, goes on and ends when asked.
  mkdir -m 555 "$scratch/read-only"
  start "$scratch/read-only" - 2 "${as_nobody[@]}" ||
    fail "the program did not go on with a read-only home"
  [ -z "$(ls -A "$scratch/read-only")" ] || fail "files were written into the read-only home"
  # Root, who could write /usr/bin, also keeps the files at home.
  mkdir "$scratch/root"
  start "$scratch/root" "$scratch/root/$data/作業用" 30 || fail "the program did not start as root"
  expect_mode "$scratch/root/$data/作業用" 700 root
  new=$(find /usr -xdev -newer "$stamp" -print)
  [ -z "$new" ] || fail "written under /usr: $new"

  desktop-file-validate /usr/share/applications/tremoa.desktop || fail "desktop-file-validate"
  appstreamcli validate --no-net /usr/share/metainfo/jp.example.tremoa.metainfo.xml >"$scratch/as.log" 2>&1 ||
    { cat "$scratch/as.log" >&2; fail "appstreamcli validate"; }

  dpkg --purge tremoa >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg --purge tremoa"; }
  [ ! -e /usr/bin/tremoa ] || fail "/usr/bin/tremoa is left after removal"
  [ "$(snapshot "$scratch/nobody-a")" = "$before" ] || fail "the removal changed the user's files"
  [ "$failures" -eq 0 ] || exit 1
  echo "パッケージの確認: 成功 / package check passed ($(basename "$deb"))"
  exit 0
fi

build=${1:-build}
rm -f "$build"/tremoa_*.deb
cmake --build "$build" --target package
debs=("$build"/tremoa_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no package in $build" >&2; exit 1; }
lintian --fail-on error,warning "${debs[0]}" 2> >(grep -v 'root privileges' >&2)
if [ "$(id -u)" -eq 0 ]; then
  "$0" --installed "${debs[0]}"
elif sudo -n true 2>/dev/null; then
  sudo -n "$0" --installed "${debs[0]}"
else
  echo "root でも sudo も使えないため、パッケージのインストールの確認を省きます / package install" \
    "check skipped: it needs root or sudo without a password"
fi
