#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Lumeva need.
# Idempotent: packages already installed are skipped. Runs as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build ccache tzdata python3
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-qpa-plugins libgl-dev
  libsecret-1-dev libqrencode-dev libical-dev libtesseract-dev tesseract-ocr-eng
  libxcb1-dev libxcb-shape0-dev libxcb-keysyms1-dev libxcb-present-dev
  libpulse-dev libudev-dev qt6-multimedia-dev qt6-svg-dev libfreetype-dev
  libxcb-xinput-dev libxcb-xfixes0-dev libxcb-xtest0-dev libxcb-xkb-dev libxkbcommon-dev
  libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas libdbus-1-dev
  fonts-inter sox pulseaudio pulseaudio-utils python3-dbusmock ffmpegthumbnailer libnotify-bin
  fonts-materialdesignicons-webfont
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  dbus dbus-x11 gnome-keyring
  libsqlite3-dev libplist-dev nlohmann-json3-dev
  xvfb xauth x11-apps x11-utils x11-xserver-utils xdotool imagemagick openbox xcompmgr procps trayer libxtst6 gdb
  libpocketsphinx-dev pocketsphinx-en-us libatspi2.0-dev at-spi2-core espeak-ng
  qt6-websockets-dev libarchive-dev libssl-dev libxcb-screensaver0-dev shellcheck libxcb-res0-dev
  libecal2.0-dev libebook1.2-dev evolution-data-server
  # xdg-mime and xdg-open, which README's install recipe uses
  xdg-utils
  # the real programs some tests drive: the browsers, KWin's Wayland compositor with a GTK
  # window for it, and the desktops the island is tried on (tests/desktops)
  chromium firefox-esr kwin-wayland python3-gi gir1.2-gtk-3.0
  gnome-shell gjs sway grim xwayland
)

missing=()
for package in "${packages[@]}"; do
  # A package whose triggers wait for another install to run them is installed all the same.
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -qE '^install ok (installed|triggers-)'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Another install (an automatic upgrade, say) may hold the package lock: wait for it.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
if ! { "${as_root[@]}" apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
         "${wait_for_lock[@]}" "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
