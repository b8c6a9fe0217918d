#!/usr/bin/env python3
"""Checks the includes of src/ against the layer order, the framework's and the game's folder orders and for
cycles between folders.

Every folder holding sources has its place: a layer, and in the framework and the game a tier of that
layer's folder order. The layers may use only those before them: runtime < platform < framework < game < app.
Inside the framework and the game, each folder may use only the folders of the tiers before its own
(FRAMEWORK_ORDER, GAME_ORDER). The back ends platform/sdl and platform/offscreen sit on top of the rest of
platform: the other platform folders do not include them. The offscreen back end draws with the SDL canvas,
so it may include platform/sdl (the cycle search keeps that one way). Between any two folders the includes
run one way only; an include that closes a cycle fails, with the cycle shown. The exceptions below (WIRING,
ALLOWED_EDGES, BACK_UP) are the only ones allowed, and each must still be needed: one the check would pass
without is an error too.

  scripts/check-includes.py [SRC_DIR]     check (default: src/ next to this script)
  scripts/check-includes.py --self-test   check the checker on small trees
  scripts/check-includes.py --help        this text
"""

import collections
import os
import re
import sys
import tempfile

LAYERS = ["runtime", "platform", "framework", "game", "app"]

# The framework's folders in tiers: a folder includes only folders of earlier tiers. The root package and
# the closures and containers use each other (ALLOWED_EDGES); the root comes last of the three, since what
# the other two take from it (Dynamo, IData, the Entity they are) is its lower half.
FRAMEWORK_ORDER = [
    # Nothing of the framework below them.
    ["framework/scaffolding", "framework/graphs", "framework/nme/installer"],
    ["framework/closures"],
    ["framework/containers"],
    ["framework"],
    ["framework/resources", "framework/mvscore"],
    ["framework/display", "framework/services"],
    ["framework/display/ui"],
    # The program object registers every package.
    ["framework/program"],
]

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

# The layers whose folders are ordered: (the order's name in messages, its name here, its tiers).
ORDERS = {
    "framework": ("the framework's folder order", "FRAMEWORK_ORDER", FRAMEWORK_ORDER),
    "game": ("the game's folder order", "GAME_ORDER", GAME_ORDER),
}
BACK_ENDS = {"platform/sdl", "platform/offscreen"}

# Files whose includes of other folders are left out of the back-end rule and the cycle search, each
# with its reason. Keep this list short: every entry is a place where the folder order is not kept.
WIRING = {
    # With no mixer installed (tests, tools), sound runs on the offscreen mixer.
    "platform/media/SoundMixer.cpp": "chooses the default back end",
    # The program object is where a run picks its back end: a window or the offscreen stage.
    "framework/program/Program.h": "owns the chosen back end",
    "framework/program/Program.cpp": "picks the sound mixer of its back end",
}

# Folder pairs whose includes run back up a folder order, each with the reason it cannot be undone without
# moving a class out of the folder of its class path. (folder, included folder) edges listed here are left
# out of the order check and the cycle search; every other include must keep the folders in one order.
ALLOWED_EDGES = {
    # `Entity` (root package) holds hooks (closures.Call, closures.ProxyHook, closures.Lock) and its traits
    # in a containers.Collection, while closures.Async is an `Entity` run by a `FrameRoutine` and the
    # containers are `Entity`s built from `Dynamo` records: the root package and these two packages are
    # one unit. The root package's lower half (Dynamo, IData, Maths) is what they use.
    ("framework/closures", "framework"): "closures.Async is an Entity; Pin and Async use Dynamo/IData",
    ("framework/containers", "framework"): "the containers are Entities built from Dynamo records",
}

# The includes that run back up the game's folder order, (file, included path), each with its reason. They
# are left out of the cycle search too.
BACK_UP = {
    # The map items reach their level through their own interface (mapItems/ItemLevel), but a hint shows
    # the game's texts through the text lookup, which the shell keeps with the table it loads; the shell
    # reads the items' rules (the controller and the animation tables).
    ("game/mapItems/Hint.cpp", "game/shell/Localisation.h"): "a hint's texts come through localisation::loc",
    # The start without a window is a program of its own, which registers the game as the entry point does.
    ("game/shell/HeadlessStart.cpp", "game/Package.h"): "the headless start registers the game's packages",
}

# The exceptions a check runs with.
Rules = collections.namedtuple("Rules", "wiring allowed_edges back_up")
RULES = Rules(WIRING, ALLOWED_EDGES, BACK_UP)

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
Include = collections.namedtuple("Include", "file line folder to target")


def layer_of(folder):
    return folder.split("/", 1)[0]


def tier_of(folder):
    """The folder's tier in its layer's folder order, or None (also for a layer without one)."""
    order = ORDERS.get(layer_of(folder))
    if order is None:
        return None
    for tier, folders in enumerate(order[2]):
        if folder in folders:
            return tier
    return None


def unplaced(folder):
    """Why a folder holding sources has no place, or None."""
    layer = layer_of(folder)
    if layer not in LAYERS:
        return "is in no layer (LAYERS)"
    if layer in ORDERS and tier_of(folder) is None:
        name, constant, _ = ORDERS[layer]
        return f"has no place in {name} ({constant})"
    return None


def against_order(folder, to):
    """Why an include from one folder of another runs against their layer's folder order, or None."""
    layer = layer_of(folder)
    if layer != layer_of(to) or layer not in ORDERS:
        return None
    mine, theirs = tier_of(folder), tier_of(to)
    if mine is None or theirs is None:
        return None  # an unplaced folder is reported once, as such
    name = ORDERS[layer][0]
    if theirs > mine:
        return f"{folder} is below {to} in {name}"
    if theirs == mine:
        return f"{folder} and {to} are of one tier of {name}"
    return None


def scan(src):
    """Every quoted include (file, line number, folder, included folder, included path), and the folders
    that hold sources."""
    includes, folders = [], set()
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            folder = os.path.dirname(rel)
            folders.add(folder)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    # A bare name is a file of the same folder.
                    to = os.path.dirname(target) if "/" in target else folder
                    includes.append(Include(rel, number, folder, to, target))
    return includes, folders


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


def problems(includes, folders, rules):
    """What the includes break, the exceptions of `rules` allowed."""
    errors = [f"{folder or 'src/'}: {why}" for folder in sorted(folders) if (why := unplaced(folder))]
    edges = {}
    where = {}
    for inc in includes:
        at = f"{inc.file}:{inc.line}"
        folder, to = inc.folder, inc.to
        if to == folder:
            continue
        frm_layer, to_layer = layer_of(folder), layer_of(to)
        if frm_layer in LAYERS and to_layer in LAYERS and LAYERS.index(to_layer) > LAYERS.index(frm_layer):
            errors.append(f"{at}: {frm_layer} includes {inc.target} from the later layer {to_layer}")
        if (inc.file, inc.target) in rules.back_up or (folder, to) in rules.allowed_edges:
            continue
        wrong_way = against_order(folder, to)
        if wrong_way:
            errors.append(f"{at}: includes {inc.target}, but {wrong_way}")
        if inc.file in rules.wiring:
            continue
        if to in BACK_ENDS and folder not in BACK_ENDS:
            errors.append(f"{at}: {folder} includes the back end file {inc.target}")
        edges.setdefault(folder, set()).add(to)
        where.setdefault((folder, to), at)
    for component in cycles(edges):
        members = set(component)
        links = [f"  {a} -> {b} ({where[(a, b)]})" for a in component for b in sorted(edges.get(a, ())) if b in members]
        errors.append("include cycle between " + ", ".join(component) + ":\n" + "\n".join(links))
    return errors


def without(table, key):
    return {k: v for k, v in table.items() if k != key}


def check(src, rules=RULES):
    includes, folders = scan(src)
    errors = problems(includes, folders, rules)
    found = set(errors)
    # An exception is needed while the check without it finds more; one it would pass without is stale.
    for name, field, show in (("WIRING", "wiring", str), ("ALLOWED_EDGES", "allowed_edges", " -> ".join),
                              ("BACK_UP", "back_up", " -> ".join)):
        table = getattr(rules, field)
        for key in sorted(table):
            if set(problems(includes, folders, rules._replace(**{field: without(table, key)}))) <= found:
                errors.append(f"{show(key)}: the check passes as well without it; take it out of {name}")
    return errors


def self_test():
    def checked(files, rules):
        with tempfile.TemporaryDirectory() as d:
            for path, text in files.items():
                os.makedirs(os.path.join(d, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(d, path), "w", encoding="utf-8") as f:
                    f.write(text)
            return check(d, rules)

    def rules(wiring=None, allowed_edges=None, back_up=None):
        return Rules(wiring or {}, allowed_edges or {}, back_up or {})

    hint = ("game/mapItems/Hint.cpp", "game/shell/Main.h")
    unit = ("framework/closures", "framework")
    below = "is below"
    one_tier = "of one tier"
    cycle = "include cycle"
    stale = "passes as well without it"
    # (name, files, a part of each error expected, in order, the exceptions allowed; none unless given)
    cases = [
        ("clean", {"runtime/A.h": "", "platform/io/B.h": '#include "runtime/A.h"\n'}, []),
        ("against the layers", {"runtime/A.h": '#include "platform/io/B.h"\n', "platform/io/B.h": ""},
         ["from the later layer platform"]),
        ("cycle", {"platform/a/A.h": '#include "platform/b/B.h"\n', "platform/b/B.h": '#include "platform/a/A.h"\n'},
         [cycle]),
        ("back end", {"platform/io/A.h": '#include "platform/sdl/S.h"\n', "platform/sdl/S.h": ""},
         ["includes the back end file"]),
        ("a file wired to a back end", {"platform/io/A.cpp": '#include "platform/sdl/S.h"\n', "platform/sdl/S.h": ""},
         [], rules(wiring={"platform/io/A.cpp": "chooses"})),
        ("a folder in no layer", {"tools/T.h": ""}, ["tools: is in no layer"]),
        # Unplaced, with or without includes of another folder.
        ("a game folder out of the order", {"game/lodge/L.h": '#include "game/map/M.h"\n', "game/map/M.h": ""},
         ["game/lodge: has no place in the game's folder order"]),
        ("a game folder out of the order, alone", {"game/lodge/L.h": ""}, ["game/lodge: has no place"]),
        ("a framework folder out of the order", {"framework/lodge/L.h": ""},
         ["framework/lodge: has no place in the framework's folder order"]),
        ("down the framework's order", {"framework/display/ui/B.h": '#include "framework/display/E.h"\n'
                                                                '#include "framework/F.h"\n',
                                        "framework/display/E.h": '#include "framework/resources/R.h"\n',
                                        "framework/resources/R.h": '#include "framework/closures/C.h"\n',
                                        "framework/F.h": "", "framework/closures/C.h": ""}, []),
        ("back up the framework's order", {"framework/resources/R.h": '#include "framework/display/E.h"\n',
                                           "framework/display/E.h": ""},
         ["framework/resources is below framework/display in the framework's folder order"]),
        ("within a tier of the framework", {"framework/resources/R.h": '#include "framework/mvscore/M.h"\n',
                                            "framework/mvscore/M.h": ""}, [one_tier]),
        # An allowed pair leaves out its own direction only: the other folders keep one order.
        ("allowed pair", {"framework/closures/C.h": '#include "framework/E.h"\n',
                          "framework/E.h": '#include "framework/closures/C.h"\n'}, [], rules(allowed_edges={unit: "Async"})),
        ("the pair not allowed", {"framework/closures/C.h": '#include "framework/E.h"\n',
                                  "framework/E.h": '#include "framework/closures/C.h"\n'}, [below, cycle]),
        ("other framework folders", {"framework/closures/C.h": '#include "framework/E.h"\n#include "framework/display/D.h"\n',
                                     "framework/E.h": '#include "framework/closures/C.h"\n',
                                     "framework/display/D.h": '#include "framework/closures/C.h"\n'},
         ["framework/closures is below framework/display", cycle], rules(allowed_edges={unit: "Async"})),
        ("down the game's order", {"game/interfaces/dialogs/D.h": '#include "game/interfaces/widgets/W.h"\n'
                                                                  '#include "game/shell/S.h"\n',
                                   "game/shell/S.h": '#include "game/level/L.h"\n', "game/level/L.h": "",
                                   "game/interfaces/widgets/W.h": ""}, []),
        ("a dialog including a menu", {"game/interfaces/dialogs/D.h": '#include "game/interfaces/menus/M.h"\n',
                                       "game/interfaces/menus/M.h": ""}, [one_tier]),
        ("back up the game's order", {"game/map/M.h": '#include "game/workers/W.h"\n', "game/workers/W.h": ""},
         ["game/map is below game/workers in the game's folder order"]),
        # A named include back up is allowed, and only that one: the same folders' other includes are not.
        ("named include back up", {"game/mapItems/Hint.cpp": '#include "game/shell/Main.h"\n',
                                   "game/shell/Main.h": '#include "game/mapItems/I.h"\n', "game/mapItems/I.h": ""},
         [], rules(back_up={hint: "texts"})),
        ("another include back up", {"game/mapItems/Hint.cpp": '#include "game/shell/Main.h"\n',
                                     "game/mapItems/I.h": '#include "game/shell/S.h"\n',
                                     "game/shell/Main.h": "", "game/shell/S.h": ""}, [below], rules(back_up={hint: "texts"})),
        # Each kind of exception is reported once it is no longer needed.
        ("a named include no longer made", {"game/mapItems/Hint.cpp": "", "game/shell/Main.h": ""}, [stale],
         rules(back_up={hint: "texts"})),
        ("an allowed pair no longer included", {"framework/closures/C.h": "", "framework/E.h": ""}, [stale],
         rules(allowed_edges={unit: "Async"})),
        ("a wired file that needs no exception", {"game/Package.cpp": '#include "game/map/M.h"\n', "game/map/M.h": ""},
         [stale], rules(wiring={"game/Package.cpp": "registers"})),
        ("a wired file that is gone", {"platform/io/A.h": ""}, [stale], rules(wiring={"platform/io/Gone.cpp": "chooses"})),
    ]
    failed = 0
    for name, files, expected, *given in cases:
        got = checked(files, given[0] if given else rules())
        if len(got) != len(expected) or any(part not in error for part, error in zip(expected, got)):
            print(f"self-test {name}: expected {len(expected)} errors with {expected}, got {len(got)}")
            for e in got:
                print("  " + e)
            failed += 1
    return failed


def main():
    args = sys.argv[1:]
    if args == ["--self-test"]:
        return 1 if self_test() else 0
    if args in (["-h"], ["--help"]):
        print(__doc__)
        return 0
    if len(args) > 1 or (args and args[0].startswith("-")):
        print(f"check-includes: unknown arguments {' '.join(args)}; see --help", file=sys.stderr)
        return 2
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    # An empty or missing tree would pass every include and report every exception as stale.
    if not os.path.isdir(src):
        print(f"check-includes: {src}: not a folder", file=sys.stderr)
        return 2
    errors = check(src)
    for e in errors:
        print(e)
    if errors:
        print(f"check-includes: {len(errors)} problem(s)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
