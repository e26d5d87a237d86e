#!/usr/bin/env python3
"""Holds the product's rooms in their layers: fails on an include a room may not use.

Every include of the product's sources is resolved as the compiler resolves it: a quoted one
against the including file's folder first, then the include paths the product's libraries have
(Halvern/, the platform's include root, island-logic/include); one in angle brackets against the
include paths only. The room of the file found decides, however the include was written
("../tray/X.h" as well as "shell/tray/X.h"). An include found only from the source root, which
no library of the product has on its include paths, fails too.

A room is a folder of platform/ or of Halvern/shell/, or any other folder of Halvern/; the
layers below, lowest first, say what it may include: the rooms of lower layers, and those beside
it on its own layer only where the layer is "open". Fakes and fenced code (fakes/, unported/) sit
above everything: only tests and tools use them. Tests, tools, benchmarks and fuzz targets may
include anything.

  tools/check-layers.py              checks the tree
  tools/check-layers.py --self-test  checks the checker against a table of wrong includes
"""

import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

LAYERS = """
island-logic platform                                                           closed
platform/x11 platform/pulse platform/linux platform/eds                         closed
foundation textreader calendarreader                                            closed
multimedia                                                                      closed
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
"""

# Where the product's libraries look for an include, as their CMake targets give it: the
# platform's include root holds platform/ alone, so "platform/X.h" is found there.
INCLUDE_PATHS = ["Halvern", ".", "island-logic/include"]
ONLY_UNDER = {".": "platform/"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def read_layers():
    rank, open_layers = {}, set()
    for number, line in enumerate(l for l in LAYERS.splitlines() if l.strip()):
        words = line.split()
        for room in words[:-1]:
            rank[room] = number
        if words[-1] == "open":
            open_layers.add(number)
    return rank, open_layers


RANK, OPEN = read_layers()

FEATURES = RANK["shell/agents"]
BACKENDS = {"platform/x11", "platform/pulse", "platform/linux", "platform/eds"}


def room_of(path):
    """The room of a file of the tree, by its path from the root; None outside the product."""
    parts = path.split("/")
    if parts[0] not in ("Halvern", "platform", "island-logic"):
        return None
    if "fakes" in parts[:-1] or "unported" in parts[:-1]:
        return "fakes"
    if parts[0] == "island-logic":
        return "island-logic"
    if parts[0] == "platform":
        return "platform/" + parts[1] if len(parts) > 2 else "platform"
    if len(parts) < 3:
        return "Halvern"
    if parts[1] == "shell" and len(parts) > 3:
        return "shell/" + parts[2]
    return parts[1]


def resolve(including, quote, written, exists):
    """Where the compiler finds `written`, included from `including` (both from the root):
    (path from the root, whether only the source root finds it), or (None, False) where nothing
    of the tree is found (a system or generated header)."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.join(os.path.dirname(including), written))
    for folder in INCLUDE_PATHS:
        under = ONLY_UNDER.get(folder)
        if under is None or written.startswith(under):
            candidates.append(os.path.join(folder, written))
    for candidate in candidates:
        path = os.path.normpath(candidate)
        if not path.startswith("..") and exists(path):
            return path, False
    path = os.path.normpath(written)
    if not path.startswith("..") and exists(path):
        return path, True
    return None, False


def judge(including, quote, written, exists):
    """Why this include breaks the layers, or None where it keeps to them."""
    found, rootOnly = resolve(including, quote, written, exists)
    if found is None:
        return None
    source, target = room_of(including), room_of(found)
    if rootOnly:
        return f"found only from the source root ({found}), which no library has on its include paths"
    if target is None:
        return f"the product includes nothing of {found.split('/')[0]}/"
    if source is None or target == source:
        return None
    for room in (source, target):
        if room not in RANK:
            return f"{room} is a room the layer table of tools/check-layers.py does not place"
    if source == "platform" and target in BACKENDS:
        return f"the platform root holds interfaces, their Unavailable answers and pure parsers: it includes no backend ({target})"
    if target in BACKENDS and not source.startswith("platform") and source not in ("app", "fakes"):
        return f"only the platform and the app's wiring include a backend ({target}): use its interface"
    if source == "shell/kit" and RANK[target] == FEATURES:
        return f"the kit includes no feature ({target})"
    if target == "shell/stage" and RANK[source] < RANK[target]:
        return f"the stage sits above every room of the shell: {source} does not include it"
    if RANK[source] == RANK[target] == FEATURES:
        return f"a feature includes no other feature ({source} includes {target})"
    if RANK[source] == RANK[target] and RANK[source] not in OPEN:
        return f"{source} and {target} sit side by side on one layer and include nothing of each other"
    if target == "fakes":
        return "fakes and fenced code are for tests and tools only"
    if RANK[source] < RANK[target]:
        return f"{source} is a lower layer than {target}"
    return None


def sources():
    listed = subprocess.run(
        ["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", "Halvern", "platform", "island-logic"],
        cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
    return [path for path in listed if path.endswith((".h", ".cpp"))]


def check_tree():
    exists = lambda path: os.path.isfile(os.path.join(ROOT, path))
    broken = 0
    for path in sources():
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                why = judge(path, match.group(1), match.group(2), exists)
                if why:
                    print(f"{path}:{number}: #include {line.strip()[len('#include'):].strip()}: {why}", file=sys.stderr)
                    broken += 1
    if broken:
        print("Includes that break the layers (see ARCHITECTURE.md).", file=sys.stderr)
        return 1
    print("Every include keeps to its layer.")
    return 0


# Includes that must fail, each in a form that once walked round a check of the written path,
# and includes that must pass. The including files need not exist; the included ones do.
SELF_TEST = [
    ("Halvern/shell/kit/Probe.cpp", '"../tray/TrayCarouselRules.h"', "the kit includes no feature"),
    ("Halvern/shell/kit/Probe.cpp", '"shell/tray/TrayCarouselRules.h"', "the kit includes no feature"),
    ("Halvern/foundation/Probe.cpp", '"Halvern/core/AppModel.h"', "found only from the source root"),
    ("Halvern/foundation/Probe.cpp", "<core/AppModel.h>", "foundation is a lower layer than core"),
    ("Halvern/foundation/Probe.cpp", '"../core/AppModel.h"', "foundation is a lower layer than core"),
    ("Halvern/core/Probe.cpp", '"../shell/stage/IslandRootView.h"', "the stage sits above every room"),
    ("Halvern/shell/tray/Probe.cpp", '"../agents/AgentViews.h"', "a feature includes no other feature"),
    ("Halvern/shell/peek/Probe.cpp", '"../status/StatusRules.h"', "side by side on one layer"),
    ("platform/Probe.cpp", '"x11/X11Connection.h"', "the platform root holds interfaces"),
    ("platform/Probe.cpp", '"linux/InotifyFileWatch.h"', "the platform root holds interfaces"),
    ("Halvern/sensing/Probe.cpp", '"../../platform/linux/InotifyFileWatch.h"', "only the platform and the app's wiring"),
    ("Halvern/shell/stage/Probe.cpp", '"platform/x11/X11Connection.h"', "only the platform and the app's wiring"),
    ("Halvern/core/Probe.cpp", '"platform/fakes/FakeActiveWindow.h"', "fakes and fenced code"),
    ("Halvern/core/Probe.cpp", '"../../tests/support/AppModelHarness.h"', "the product includes nothing of tests/"),
    ("Halvern/shell/tray/Probe.cpp", '"shell/kit/IslandLabel.h"', None),
    ("Halvern/shell/tray/Probe.cpp", '"../kit/IslandLabel.h"', None),
    ("Halvern/core/Probe.cpp", '"platform/ActiveWindow.h"', None),
    ("Halvern/app/Probe.cpp", '"platform/x11/X11Connection.h"', None),
    ("platform/x11/Probe.cpp", '"platform/ActiveWindow.h"', None),
    ("Halvern/sensing/Probe.cpp", "<QWidget>", None),
]


def self_test():
    exists = lambda path: os.path.isfile(os.path.join(ROOT, path))
    wrong = 0
    for including, written, expected in SELF_TEST:
        why = judge(including, written[0], written[1:-1], exists)
        if not exists(resolve(including, written[0], written[1:-1], exists)[0] or "") and written[0] == '"':
            print(f"{including}: {written}: the table names a file that is not there", file=sys.stderr)
            wrong += 1
        elif (why is None) != (expected is None) or (expected and expected not in why):
            print(f"{including}: #include {written}: expected {expected!r}, got {why!r}", file=sys.stderr)
            wrong += 1
    if wrong:
        return 1
    print(f"The layer check judges its {len(SELF_TEST)} planted includes rightly.")
    return 0


if __name__ == "__main__":
    sys.exit(self_test() if sys.argv[1:] == ["--self-test"] else check_tree())
