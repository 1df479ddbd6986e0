#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: only missing packages are installed, and `apt-get update` runs
# at most once per call. Fails loudly when a package cannot be installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git lld
  # libraries we link
  libsqlite3-dev
  libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev libswscale-dev libswresample-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fontconfig
  libburn-dev
  libxml2-dev
  libgtest-dev
  # windows (Qt 6 Widgets, D-Bus), downloads (libcurl)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libcurl4-openssl-dev libssl-dev
  # programs we run
  ffmpeg dvdauthor genisoimage xdg-user-dirs xdg-utils alsa-utils
  # programs and libraries the tests use to check what we make
  lsdvd udftools libdvdread-dev libdvdnav-dev sqlite3
  # windows drawn without a display, a private session bus, test certificates
  xvfb xauth dbus dbus-daemon openssl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "setup: missing packages (${missing[*]}) and not root; run as root" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "setup: FAILED to install: ${missing[*]}" >&2
  exit 1
fi
for p in "${missing[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    echo "setup: FAILED: package $p is still not installed" >&2
    exit 1
  fi
done
echo "setup: done"
