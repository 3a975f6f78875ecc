"""Reads VELKARO!'s windows over AT-SPI for e2e_wayland.sh, polling until a
condition holds; the program runs on a Wayland compositor, so xdotool cannot
see its windows.

  wayland_probe.py windows TITLE...    the showing windows are exactly these,
                                       and one has the keyboard (the
                                       compositor hands it over a moment
                                       after the window appears)
  wayland_probe.py expect FIELD REGEX  FIELD matches REGEX; prints it
  wayland_probe.py right               the question box shows the verdict on
                                       a right answer
  wayland_probe.py files NAME...       the file list holds exactly these names
  wayland_probe.py inside              every control lies inside its window
  wayland_probe.py highlighted ITEM    the menu item ITEM is shown highlighted
  wayland_probe.py where NAME          prints x y width height of control
                                       NAME and width height of its window's
                                       client area
"""
import re
import sys
import time

import pyatspi

from desktop import RIGHT

BOUND = 15.0  # seconds for any one condition

# Controls by the accessible names the program gives them.
FIELDS = {
    "question": ("text", "Message"),
    "answer": ("text", "Answer"),
    "counter": ("name", "Question counter "),
    "score": ("name", "Score "),
}

# The option buttons start at the bottom of the answer box and are together
# 35 twips taller than the room left below it, so the last one reaches past
# the client area by that much (3 pixels at 96 dpi) on every platform.
BOTTOM_OVERHANG = 3
# Children of these roles scroll or pop up inside their own parents.
NOT_CONTROLS = {"list item", "menu item", "popup menu", "separator", "scroll bar"}


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "VELKARO!":
            return app
    return None


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def windows():
    app = application()
    if app is None:
        return []
    return [w for w in app if w is not None and showing(w)]


def descendants(acc):
    for child in acc:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return e.x, e.y, e.width, e.height


def field(name):
    kind, key = FIELDS[name]
    for window in windows():
        for acc in descendants(window):
            if kind == "text" and acc.name == key:
                text = acc.queryText()
                return text.getText(0, text.characterCount)
            if kind == "name" and acc.name.startswith(key):
                return acc.name[len(key):]
    return None


def until(check, describe):
    deadline = time.monotonic() + BOUND
    while True:
        try:
            if check():
                return
        except Exception:  # the tree changes while it is read
            pass
        if time.monotonic() > deadline:
            sys.exit("wayland_probe: " + describe())
        time.sleep(0.2)


def titles():
    return sorted(w.name + ("" if w.getState().contains(pyatspi.STATE_ACTIVE) else " (inactive)")
                  for w in windows())


def file_names():
    for window in windows():
        for acc in descendants(window):
            if acc.name == "Question files":
                return sorted(item.name for item in acc)
    return None


def highlighted():
    for window in windows():
        for acc in descendants(window):
            state = acc.getState()
            if (acc.getRoleName() == "menu item" and acc.parent.getRoleName() == "popup menu"
                    and showing(acc)
                    and (state.contains(pyatspi.STATE_FOCUSED) or state.contains(pyatspi.STATE_SELECTED))):
                return acc.name
    return None


def outside():
    found = []
    for window in windows():
        _, _, width, height = extents(window)
        for acc in descendants(window):
            if acc.getRoleName() in NOT_CONTROLS or not showing(acc):
                continue
            x, y, w, h = extents(acc)
            if w <= 0 or h <= 0:
                continue
            if x < 0 or y < 0 or x + w > width or y + h > height + BOTTOM_OVERHANG:
                found.append(f"{acc.getRoleName()} '{acc.name}' at {x},{y} {w}x{h}"
                             f" in '{window.name}' of {width}x{height}")
    return found


def main(command, *args):
    if command == "windows":
        wanted = sorted(args)
        until(lambda: titles() == wanted, lambda: f"windows {titles()}, not {wanted}")
    elif command == "expect":
        name, pattern = args
        until(lambda: re.fullmatch(pattern, field(name) or "", re.S),
              lambda: f"{name} is {field(name)!r}, not /{pattern}/")
        print(field(name))
    elif command == "right":
        until(lambda: RIGHT.fullmatch(field("question") or ""),
              lambda: f"question is {field('question')!r}, not /{RIGHT.pattern}/")
    elif command == "files":
        wanted = sorted(args)
        until(lambda: file_names() == wanted, lambda: f"files {file_names()}, not {wanted}")
    elif command == "highlighted":
        (name,) = args
        until(lambda: highlighted() == name, lambda: f"highlighted is {highlighted()!r}, not {name!r}")
    elif command == "where":
        (name,) = args
        found = []
        def locate():
            for window in windows():
                for acc in descendants(window):
                    if acc.name == name and showing(acc):
                        found[:] = [*extents(acc), *extents(window)[2:]]
                        return True
            return False
        until(locate, lambda: f"no control named {name!r} is showing")
        print(*found)
    elif command == "inside":
        checked = []
        def none_outside():
            checked[:] = [len(list(descendants(w))) for w in windows()]
            return not outside() and checked and all(checked)
        until(none_outside, lambda: "outside their window: " + "; ".join(outside()))
    else:
        sys.exit(__doc__)


main(*sys.argv[1:])
