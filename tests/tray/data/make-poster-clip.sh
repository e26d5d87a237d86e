#!/usr/bin/env bash
# Makes poster-clip.webm, the two-second clip of the tray's poster test: red for its first half
# second, green until 1.5 s, blue to the end, so the frame at one second is green. Needs ffmpeg
# (Debian's ffmpeg package); the clip is committed, so tests do not.
set -euo pipefail
cd "$(dirname "$0")"
ffmpeg -v error -y \
  -f lavfi -i "color=c=red:s=160x120:r=10:d=0.5" \
  -f lavfi -i "color=c=lime:s=160x120:r=10:d=1" \
  -f lavfi -i "color=c=blue:s=160x120:r=10:d=0.5" \
  -filter_complex "[0][1][2]concat=n=3:v=1:a=0" \
  -c:v libvpx -b:v 50k -g 5 -an -map_metadata -1 -fflags +bitexact poster-clip.webm
