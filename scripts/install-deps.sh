#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Vellumix needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-dev clang-format lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-websockets-dev
  qt6-speech-dev qt6-multimedia-dev qt6-declarative-dev qt6-declarative-dev-tools
  # Read-aloud: Qt's speech engine over speech-dispatcher, with the espeak-ng voices.
  qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng
  qcoro-qt6-dev
  # Qt Multimedia's GStreamer backend: the base plug-ins to build a player at all, the good
  # ones for the MP3 decoder and the audio sinks that play the alarm's tone.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  nlohmann-json3-dev libyaml-cpp-dev liblua5.3-dev libzip-dev
  libsimdjson-dev
  libgumbo-dev libsqlite3-dev libssl-dev zlib1g-dev libsodium-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libx11-dev libxcb1-dev
  xvfb xauth
  # The fonts the tests and the product's defaults name: DejaVu Sans, Serif and Sans Mono (the
  # code font, and the generic families the test mains pin), Noto CJK for Korean text.
  fonts-dejavu-core fonts-noto-cjk
  # Driving the program in a real window under Xvfb and photographing it (checks by hand).
  xdotool imagemagick x11-apps
  fonts-material-design-icons-iconfont python-qtawesome-common
  nodejs
  # scripts/translation_keys.py checks the Korean table against the sources in the tests.
  python3
  # scripts/stress-tests.sh keeps every core busy beside the tests.
  stress-ng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The build installs highlight.js with npm. Some nodejs builds carry npm themselves (and
# conflict with Debian's npm package), so the package is asked for only when the command is missing.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
for p in "${missing[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    echo "install-deps: package $p could not be installed" >&2
    exit 1
  fi
done
