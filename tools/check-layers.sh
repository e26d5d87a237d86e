#!/usr/bin/env bash
# Fails when a source of the product includes a header its room may not use, naming each such
# include and the rule it breaks. A room is a folder of platform/ or of Halvern/shell/, or any
# other folder of Halvern/; the layers below, lowest first, say what it may include: the rooms
# of lower layers, and those beside it on its own layer only where the layer is "open". Fakes and
# fenced code (fakes/, unported/) sit above everything: only tests and tools use them. Tests,
# tools, benchmarks and fuzz targets may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

layers='
island-logic platform                                                           closed
platform/x11 platform/pulse platform/linux platform/eds                         closed
foundation textreader calendarreader                                            closed
sensing media calendar tray notifications dictation agents skins updates        open
core                                                                            closed
shell/kit                                                                       closed
shell/island                                                                    closed
shell/peek shell/status                                                         closed
shell/agents shell/calendar shell/dictation shell/media shell/notifications shell/skins shell/tray closed
shell/stage                                                                     closed
settings                                                                        closed
onboarding                                                                      closed
app                                                                             closed
fakes                                                                           open
'

includes=$(git grep --untracked -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+/[^">]+[">]' -- \
  'Halvern/*.h' 'Halvern/*.cpp' 'platform/*.h' 'platform/*.cpp' 'island-logic/*.h' 'island-logic/*.cpp') || [ $? -eq 1 ]
# Halvern's folders: an include naming one is an include of a room, placed or not.
folders=$(find Halvern -mindepth 1 -maxdepth 1 -type d -printf '%f\n')
awk -v layers="$layers" -v folders="$folders" '
    BEGIN {
      n = split(layers, lines, "\n")
      for (i = 1; i <= n; i++) {
        count = split(lines[i], words, " ")
        if (count < 2) continue
        rank++
        for (j = 1; j < count; j++) { layer[words[j]] = rank }
        beside[rank] = words[count] == "open"
      }
      n = split(folders, words)
      for (i = 1; i <= n; i++) folder[words[i]] = 1
    }
    # The room of a path inside the tree ("Halvern/shell/tray/X.cpp") or of an include
    # ("shell/tray/X.h"); "" for what is no room of the product (a system header).
    function room(path, inTree,    parts, count, i) {
      count = split(path, parts, "/")
      for (i = 1; i < count; i++) if (parts[i] == "fakes" || parts[i] == "unported") return "fakes"
      if (inTree && parts[1] == "island-logic") return "island-logic"
      if (inTree && parts[1] == "Halvern") { for (i = 1; i < count; i++) parts[i] = parts[i + 1]; count-- }
      else if (!inTree && parts[1] == "IslandCore") return "island-logic"
      else if (!inTree && !(parts[1] in layer) && !(parts[1] in folder)) return ""
      if ((parts[1] == "platform" || parts[1] == "shell") && count > 2) return parts[1] "/" parts[2]
      return parts[1]
    }
    function fail(why) {
      printf "%s:%s: #include %s: %s\n", file, line, target, why > "/dev/stderr"
      failed = 1
    }
    {
      file = $0; sub(/:.*/, "", file)
      line = $0; sub(/^[^:]*:/, "", line); sub(/:.*/, "", line)
      target = $0; sub(/^[^#]*#[[:space:]]*include[[:space:]]*/, "", target)
      included = substr(target, 2); sub(/[">].*$/, "", included)
      from = room(file, 1)
      to = room(included, 0)
      if (to == "" || to == from) next
      if (!(from in layer)) { fail(from " is a room the layer table of tools/check-layers.sh does not place"); next }
      if (!(to in layer)) { fail(to " is a room the layer table of tools/check-layers.sh does not place"); next }
      if (from == "platform" && to ~ /^platform\//)
        fail("the platform root holds interfaces, their Unavailable answers and pure parsers: it includes no backend (" to ")")
      else if (from == "shell/kit" && layer[to] == layer["shell/agents"])
        fail("the kit includes no feature (" to ")")
      else if (to == "shell/stage" && layer[from] < layer[to])
        fail("the stage sits above every room of the shell: " from " does not include it")
      else if (layer[from] == layer[to] && layer[from] == layer["shell/agents"])
        fail("a feature includes no other feature (" from " includes " to ")")
      else if (layer[from] == layer[to] && !beside[layer[from]])
        fail(from " and " to " sit side by side on one layer and include nothing of each other")
      else if (to == "fakes")
        fail("fakes and fenced code are for tests and tools only")
      else if (layer[from] < layer[to])
        fail(from " is a lower layer than " to)
    }
    END {
      if (failed) {
        print "Includes that break the layers (see ARCHITECTURE.md)." > "/dev/stderr"
        exit 1
      }
      print "Every include keeps to its layer."
    }' <<<"$includes"
