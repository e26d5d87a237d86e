#!/usr/bin/env bash
# Synthesizes the island's ten sound cues into Halvern/resources/Sounds with sox: mono 16-bit
# 48 kHz WAV, each under 0.4 s and well below full scale. Dither is off, so a run gives the same
# bytes every time and the committed files can be compared with a fresh run.
#
# Usage: tools/make-sounds.sh [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/Halvern/resources/Sounds"}
command -v sox >/dev/null || { echo "make-sounds: sox is not installed (tools/setup.sh)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

format=(-D -r 48000 -b 16 -c 1)

# note <file> <seconds> <generator...>: one note that starts at once and dies away.
note() {
  local file=$1 seconds=$2
  shift 2
  sox "${format[@]}" -n "$work/$file" synth "$seconds" "$@" fade q 0.003 "$seconds" "$(awk "BEGIN{print $seconds*0.85}")"
}

# bell <file> <seconds> <hz>: a tone with a quieter octave and twelfth above it, for a chime.
bell() {
  local file=$1 seconds=$2 hz=$3
  sox -D -r 48000 -b 16 -c 3 -n "$work/$file" synth "$seconds" sine "$hz" sine "$(( hz * 2 ))" sine "$(( hz * 3 ))" \
    remix 1v0.7,2v0.2,3v0.08 fade q 0.002 "$seconds" "$(awk "BEGIN{print $seconds*0.9}")"
}

# silence <file> <seconds>
silence() { sox "${format[@]}" -n "$work/$1" trim 0 "$2"; }

# cue <name> <gain dB> <parts...>: the parts one after another, levelled to the gain, into the
# cue's file.
cue() {
  local name=$1 gain=$2
  shift 2
  local parts=()
  for part in "$@"; do parts+=("$work/$part"); done
  if [ ${#parts[@]} -eq 1 ]; then
    sox "${parts[0]}" "${format[@]}" "$out/$name.wav" norm "$gain"
  else
    sox "${parts[@]}" "${format[@]}" "$out/$name.wav" norm "$gain"
  fi
}

# Volume step: a soft, short click-tone, so that quick presses don't blur into each other.
note tick.wav 0.06 sine 1480
cue volume -16 tick.wav

# Lock: two falling taps; unlock: the same taps rising.
note lock-a.wav 0.07 sine 1175
note lock-b.wav 0.09 sine 784
silence gap-short.wav 0.02
cue lock -14 lock-a.wav gap-short.wav lock-b.wav
note unlock-a.wav 0.07 sine 784
note unlock-b.wav 0.09 sine 1175
cue AutoUnlock_Haptic -14 unlock-a.wav gap-short.wav unlock-b.wav

# Device connected: a bright three-note chime (a major arpeggio).
bell chime-a.wav 0.09 1319
bell chime-b.wav 0.09 1661
bell chime-c.wav 0.18 1976
cue chime -13 chime-a.wav chime-b.wav chime-c.wav

# Upload complete: two rising bell notes, a fourth apart.
bell done-a.wav 0.11 1047
bell done-b.wav 0.22 1397
cue UploadComplete -13 done-a.wav done-b.wav

# Upload failed: two low, rounded notes falling a tritone.
note error-a.wav 0.12 triangle 440
note error-b.wav 0.2 triangle 311
silence gap.wav 0.03
cue Notfi_Error -12 error-a.wav gap.wav error-b.wav

# A message arrived: a single bell note with a grace note under it.
bell message-a.wav 0.05 1568
bell message-b.wav 0.26 2093
cue ReceivedMessage -14 message-a.wav message-b.wav

# The tray took something: a short plucked string.
sox "${format[@]}" -n "$work/pluck.wav" synth 0.16 pluck 880 fade q 0.001 0.16 0.1
cue Plucky -13 pluck.wav

# Low battery: three falling notes; low power: one long, low, soft note.
note low-a.wav 0.09 sine 880
note low-b.wav 0.09 sine 740
note low-c.wav 0.14 sine 587
cue low-battery -13 low-a.wav low-b.wav low-c.wav
note power.wav 0.3 triangle 392
cue low-power -12 power.wav
