#!/usr/bin/env python3
"""Checks the includes of src/ against the layer order, the game's folder order and for cycles between folders.

The layers may use only those before them: runtime < platform < framework < game < app. Inside the game,
each folder may use only the folders of the tiers before its own (GAME_ORDER). The back ends
platform/sdl and platform/offscreen sit on top of the rest of platform: the other platform folders do not
include them. The offscreen back end draws with the SDL canvas, so it may include platform/sdl (the cycle
search keeps that one way). Between any two folders the includes run one way only;
an include that closes a cycle fails, with the cycle shown. The exceptions below (WIRING, ALLOWED_EDGES,
BACK_UP) are the only ones allowed.

  scripts/check-includes.py [SRC_DIR]     check (default: src/ next to this script)
  scripts/check-includes.py --self-test   check the checker on small trees
"""

import os
import re
import sys
import tempfile

LAYERS = ["runtime", "platform", "framework", "game", "app"]

# The game's folders in tiers: a folder includes only folders of earlier tiers, so folders of one tier never
# include each other (a dialog does not include a menu). A new folder of the game takes its place here.
GAME_ORDER = [
    # Nothing of the game below them.
    ["game/map", "game/effects", "game/player", "game/editor"],
    ["game/workers"],
    ["game/mapItems"],
    ["game/level"],
    ["game/shell"],
    ["game/interfaces/widgets"],
    ["game/interfaces/indicators", "game/interfaces/overlay", "game/interfaces/dialogs", "game/interfaces/menus"],
    # The registrations of the interfaces and of the whole game.
    ["game/interfaces"],
    ["game"],
]
BACK_ENDS = {"platform/sdl", "platform/offscreen"}

# Files whose includes of other folders are left out of the back-end rule and the cycle search, each
# with its reason. Keep this list short: every entry is a place where the folder order is not kept.
WIRING = {
    # With no mixer installed (tests, tools), sound runs on the offscreen mixer.
    "platform/media/SoundMixer.cpp": "chooses the default back end",
    # The program object is where a run picks its back end: a window or the offscreen stage.
    "framework/program/Program.h": "owns the chosen back end",
    "framework/program/Program.cpp": "picks the sound mixer of its back end",
    # The game's registration touches every class of every game package, the screens included.
    "game/Package.cpp": "registers the game's sub-packages",
}

# Folder pairs that use each other both ways, each with the reason it cannot be undone without moving a
# class out of the folder of its class path. (folder, included folder) edges listed here are left out of
# the cycle search; every other include must keep the folders in one order.
ALLOWED_EDGES = {
    # `Entity` (root package) holds hooks (closures.Call, closures.ProxyHook, closures.Lock) and its traits
    # in a containers.Collection, while closures.Async is an `Entity` run by a `FrameRoutine` and the
    # containers are `Entity`s built from `Dynamo` records: the root package and these two packages are
    # one unit. The root package's lower half (Dynamo, IData, Maths) is what they use.
    ("framework/closures", "framework"): "closures.Async is an Entity; Pin and Async use Dynamo/IData",
    ("framework/containers", "framework"): "the containers are Entities built from Dynamo records",
}

# The includes that run back up the game's folder order, (file, included path), each with its reason. They
# are left out of the cycle search too; one no longer made is an error, so the list stays true.
BACK_UP = {
    # The controller creates the menu button by the class path the dialogs and menus use, one constant.
    ("game/shell/Main.cpp", "game/interfaces/widgets/MenuButton.h"): "the menu button's class path is one constant",
    # The map items reach their level through their own interface (mapItems/ItemLevel), but a hint shows
    # the game's texts through the controller, which with the animation tables reads the items' rules.
    ("game/mapItems/Hint.cpp", "game/shell/Main.h"): "a hint's texts come through Main::loc",
    # The start without a window is a program of its own, which registers the game as the entry point does.
    ("game/shell/HeadlessStart.cpp", "game/Package.h"): "the headless start registers the game's packages",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(folder):
    return folder.split("/", 1)[0]


def game_tier(folder):
    """The folder's tier in GAME_ORDER, or None."""
    for tier, folders in enumerate(GAME_ORDER):
        if folder in folders:
            return tier
    return None


def against_game_order(folder, to):
    """Why an include from one game folder of another runs against the game's folder order, or None."""
    if layer_of(folder) != "game" or layer_of(to) != "game":
        return None
    for f in (folder, to):
        if game_tier(f) is None:
            return f"{f} has no place in the game's folder order (GAME_ORDER)"
    if game_tier(to) > game_tier(folder):
        return f"{folder} is below {to} in the game's folder order"
    if game_tier(to) == game_tier(folder):
        return f"{folder} and {to} are of one tier of the game's folder order"
    return None


def scan(src):
    """Yields (file, line number, folder, included folder, included path) for every quoted include."""
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            folder = os.path.dirname(rel)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    # A bare name is a file of the same folder.
                    to = os.path.dirname(target) if "/" in target else folder
                    yield rel, number, folder, to, target


def cycles(edges):
    """Strongly connected components with more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def check(src, back_up=None):
    back_up = BACK_UP if back_up is None else back_up
    errors = []
    edges = {}
    where = {}
    used = set()
    for rel, number, folder, to, target in scan(src):
        at = f"{rel}:{number}"
        if to == folder:
            continue
        frm_layer, to_layer = layer_of(folder), layer_of(to)
        if frm_layer in LAYERS and to_layer in LAYERS and LAYERS.index(to_layer) > LAYERS.index(frm_layer):
            errors.append(f"{at}: {frm_layer} includes {target} from the later layer {to_layer}")
        wrong_way = against_game_order(folder, to)
        if (rel, target) in back_up and wrong_way:
            used.add((rel, target))
            continue
        if wrong_way:
            errors.append(f"{at}: includes {target}, but {wrong_way}")
        if rel in WIRING:
            continue
        if to in BACK_ENDS and folder not in BACK_ENDS:
            errors.append(f"{at}: {folder} includes the back end file {target}")
        if (folder, to) in ALLOWED_EDGES:
            continue
        edges.setdefault(folder, set()).add(to)
        where.setdefault((folder, to), at)
    for component in cycles(edges):
        members = set(component)
        links = [f"  {a} -> {b} ({where[(a, b)]})" for a in component for b in sorted(edges.get(a, ())) if b in members]
        errors.append("include cycle between " + ", ".join(component) + ":\n" + "\n".join(links))
    for rel, target in sorted(set(back_up) - used):
        errors.append(f"{rel}: no longer includes {target} against the game's folder order; take it out of BACK_UP")
    return errors


def self_test():
    def checked(files, back_up):
        with tempfile.TemporaryDirectory() as d:
            for path, text in files.items():
                os.makedirs(os.path.join(d, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(d, path), "w", encoding="utf-8") as f:
                    f.write(text)
            return check(d, back_up)

    hint = ("game/mapItems/Hint.cpp", "game/shell/Main.h")
    # (name, files, errors expected, the includes allowed back up; none unless given)
    cases = [
        ("clean", {"runtime/A.h": "", "platform/io/B.h": '#include "runtime/A.h"\n'}, 0),
        ("against the layers", {"runtime/A.h": '#include "platform/io/B.h"\n', "platform/io/B.h": ""}, 1),
        ("cycle", {"platform/a/A.h": '#include "platform/b/B.h"\n', "platform/b/B.h": '#include "platform/a/A.h"\n'}, 1),
        ("back end", {"platform/io/A.h": '#include "platform/sdl/S.h"\n', "platform/sdl/S.h": ""}, 1),
        # An allowed pair leaves out its own direction only: the other folders keep one order.
        ("allowed pair", {"framework/closures/C.h": '#include "framework/E.h"\n',
                          "framework/E.h": '#include "framework/closures/C.h"\n'}, 0),
        ("other framework folders", {"framework/closures/C.h": '#include "framework/E.h"\n#include "framework/display/D.h"\n',
                                     "framework/E.h": '#include "framework/closures/C.h"\n',
                                     "framework/display/D.h": '#include "framework/closures/C.h"\n'}, 1),
        ("down the game's order", {"game/interfaces/dialogs/D.h": '#include "game/interfaces/widgets/W.h"\n'
                                                                  '#include "game/shell/S.h"\n',
                                   "game/shell/S.h": '#include "game/level/L.h"\n', "game/level/L.h": "",
                                   "game/interfaces/widgets/W.h": ""}, 0),
        ("a dialog including a menu", {"game/interfaces/dialogs/D.h": '#include "game/interfaces/menus/M.h"\n',
                                       "game/interfaces/menus/M.h": ""}, 1),
        ("back up the game's order", {"game/map/M.h": '#include "game/workers/W.h"\n', "game/workers/W.h": ""}, 1),
        ("a game folder out of the order", {"game/lodge/L.h": '#include "game/map/M.h"\n', "game/map/M.h": ""}, 1),
        # A named include back up is allowed, and only that one: the same folders' other includes are not.
        ("named include back up", {"game/mapItems/Hint.cpp": '#include "game/shell/Main.h"\n',
                                   "game/shell/Main.h": '#include "game/mapItems/I.h"\n', "game/mapItems/I.h": ""},
         0, {hint: "texts"}),
        ("another include back up", {"game/mapItems/Hint.cpp": '#include "game/shell/Main.h"\n',
                                     "game/mapItems/I.h": '#include "game/shell/S.h"\n',
                                     "game/shell/Main.h": "", "game/shell/S.h": ""}, 1, {hint: "texts"}),
        ("a named include no longer made", {"game/mapItems/Hint.cpp": "", "game/shell/Main.h": ""}, 1, {hint: "texts"}),
    ]
    failed = 0
    for name, files, expected, *back_up in cases:
        got = checked(files, back_up[0] if back_up else {})
        if len(got) != expected:
            print(f"self-test {name}: {len(got)} errors, expected {expected}")
            for e in got:
                print("  " + e)
            failed += 1
    return failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 1 if self_test() else 0
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    errors = check(src)
    for e in errors:
        print(e)
    if errors:
        print(f"check-includes: {len(errors)} problem(s)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
