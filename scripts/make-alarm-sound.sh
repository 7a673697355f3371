#!/usr/bin/env bash
# Regenerates app/data/sound/beebitong.mp3, the alarm's tone: a synthesised two-tone chime of
# about one second (high, higher, high, higher and longer), so the asset is our own work.
# Needs Debian's sox with its MP3 writer: apt-get install sox libsox-fmt-mp3
# Neither the build nor CI runs it; the generated file is committed.
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/app/data/sound/beebitong.mp3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One tone: frequency (Hz) and length (s), with short fades against clicks and a gap after it.
tone() {
  sox -R -n -r 22050 -c 1 -b 16 "$work/$1.wav" synth "$3" sine "$2" gain -6 fade q 0.01 "$3" 0.04 pad 0 "$4"
}
tone 1 988 0.16 0.06
tone 2 1319 0.16 0.06
tone 3 988 0.16 0.06
tone 4 1319 0.32 0.02

mkdir -p "$(dirname "$out")"
# Mono at 64 kbit/s keeps the file a few kilobytes; no tags.
sox -R "$work"/1.wav "$work"/2.wav "$work"/3.wav "$work"/4.wav -C 64 --comment "" "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
