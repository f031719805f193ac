#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the program and its Debian package (built,
# checked and installed by ./test.sh) need, when missing.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev googletest qt6-base-dev qt6-base-dev-tools
  qt6-translations-l10n libqt6printsupport6 fonts-noto-cjk ccache xvfb xauth imagemagick
  poppler-utils desktop-file-utils clang libclang-rt-14-dev
  qt6-qpa-plugins dpkg-dev file lintian appstream)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "インストールします / installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
