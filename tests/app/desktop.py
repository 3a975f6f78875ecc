"""Drives the built program as a desktop user and a screen reader meet it:
keys and clicks through xdotool on the X server, the controls read over the
real accessibility bus. Shared by the end-to-end tests that e2e_desktop.sh
runs, which has started the buses (and the input method or the screen reader)
by then, and by wayland_probe.py, which takes the verdicts from here."""

import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

# The texts the tests expect, from the one file the C++ tests and the shell
# scripts read too (its head tells the form); VELKARO_EXPECTED_TEXTS names it
# where the scripts run from a copy.
EXPECTED_TEXTS = os.environ.get('VELKARO_EXPECTED_TEXTS') or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'expectedtexts.txt')


def _read_expected_texts(path):
    texts = {}
    with open(path, encoding='utf-8') as f:
        for line in f.read().split('\n'):
            if not line or line.startswith('#'):
                continue
            name, written = line.split('\t', 1)
            assert name not in texts, f'{name} twice in {path}'
            texts[name] = written
    return texts


_WRITTEN = _read_expected_texts(EXPECTED_TEXTS)
_ESCAPES = {'r': '\r', 'n': '\n', 't': '\t', 's': ' ', '\\': '\\'}
_PIECE = re.compile(r'\\(.)|%([1-9])')


def _filled(name, values, literal):
    """The text NAME with its escapes undone, each literal run passed through
    LITERAL and %1 ... %9 replaced by VALUES, in one pass."""
    written = _WRITTEN[name]
    out, at = [], 0
    for m in _PIECE.finditer(written):
        out.append(literal(written[at:m.start()]))
        if m.group(1) is not None:
            out.append(literal(_ESCAPES[m.group(1)]))
        else:
            out.append(str(values[int(m.group(2)) - 1]))
        at = m.end()
    out.append(literal(written[at:]))
    return ''.join(out)


def expected_text(name, *values):
    """The text NAME of expectedtexts.txt, filled with VALUES."""
    return _filled(name, values, lambda text: text)


def expected_pattern(name, *groups):
    """A regular expression for the text NAME: its own characters literally,
    each placeholder the regular expression given for it."""
    return re.compile(_filled(name, groups, re.escape))


# The accessible names by which the probes find the controls they drive.
MESSAGE_BOX = expected_text('MessageName')
ANSWER_BOX = expected_text('AnswerName')
FILE_LIST = expected_text('FileListName')

# The captions of the program's two windows and the texts that the question
# box shows.
SELECT_TITLE = expected_text('SelectCaption')
QUIZ_TITLE = expected_text('MainCaption')
RIGHT = expected_pattern('rightFeedback', r'(\d+)')
WRONG_NORMAL = expected_text('WrongShowAnswer')
TRY_NEXT = expected_text('TryNext')
# A question as the question box shows it: its text and its number.
QUESTION_FORM = expected_pattern('questionForm', '(.*)', r'(\d+)')
# The summary once every question was tried: misses, seconds, ending bonus
# and total score.
SUMMARY = expected_pattern('summary', r'(-?\d+)', r'(\d+)', r'(-?\d+)', r'(-?\d+)')

# What a Qt program is told to talk to each input method that e2e_desktop.sh
# starts.
INPUT_METHOD_ENV = {
    'ibus': {'QT_IM_MODULE': 'ibus'},
    'fcitx5': {'QT_IM_MODULE': 'fcitx', 'XMODIFIERS': '@im=fcitx'},
}

# What a screen reader listens to; every one is kept in order of arrival.
EVENTS = (
    'object:text-changed',
    'object:text-caret-moved',
    'object:property-change:accessible-name',
    'object:state-changed:focused',
    'focus:',
    'window:activate',
)


class Event:
    def __init__(self, raw):
        self.type = raw.type
        self.detail1 = raw.detail1
        self.data = raw.any_data if isinstance(raw.any_data, str) else None
        # Read at once: the control may be gone when the test looks.
        try:
            self.role = raw.source.getRoleName()
            self.name = raw.source.name
        except GLib.Error:
            self.role = self.name = None

    def __repr__(self):
        return f'{self.type} on {self.role} {self.name!r} ({self.detail1}, {self.data!r})'


class Drive:
    """One run of the program in a folder of its own, with the question files
    given as {name: text} (written as UTF-8 with CR LF line ends), through
    an input method of INPUT_METHOD_ENV if one is named, with args on its
    command line."""

    def __init__(self, name, program, files, input_method=None, args=()):
        self.name = name
        self.shots = 0
        self.events = []
        # e2e_desktop.sh makes the work folder and removes it afterwards.
        self.work = os.environ['VELKARO_E2E_WORK']
        # One folder a run, for a script that starts the program again.
        self.folder = tempfile.mkdtemp(prefix='program-', dir=self.work)
        shutil.copy(program, os.path.join(self.folder, 'velkaro'))
        for file_name, text in files.items():
            with open(os.path.join(self.folder, file_name), 'wb') as f:
                f.write(text.replace('\n', '\r\n').encode('utf-8'))

        for event_type in EVENTS:
            pyatspi.Registry.registerEventListener(self._record, event_type)

        env = dict(os.environ, QT_QPA_PLATFORM='xcb', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
        if input_method:
            env.update(INPUT_METHOD_ENV[input_method])
        self.log = open(self.folder + '.log', 'w')
        self.process = subprocess.Popen(['./velkaro', *args], cwd=self.folder, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        # Whatever way this script ends, the program ends with it.
        atexit.register(self._stop)
        self.app = self.poll('the program on the accessibility bus', self._find_app)

    # -- reporting -------------------------------------------------------

    def fail(self, message):
        print(f'{self.name}: {message}', file=sys.stderr)
        self.shot('failure')
        self._stop()
        self.log.flush()
        with open(self.log.name) as f:
            said = f.read().strip()
        if said:
            print(f'{self.name}: the program said:\n{said}', file=sys.stderr)
        sys.exit(1)

    def _stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def check(self, condition, message):
        if not condition:
            self.fail(message)

    def shot(self, label, crop=None):
        """A picture of the screen (or of crop, a control) into the work
        folder; returns its path."""
        self.shots += 1
        path = os.path.join(self.work, f'{self.name}-{self.shots:02}-{label}.png')
        command = ['import', '-window', 'root']
        if crop is not None:
            x, y, w, h = self.extents(crop)
            command += ['-crop', f'{w}x{h}+{x}+{y}']
        subprocess.run(command + [path], check=False, timeout=20)
        return path

    # -- waiting ---------------------------------------------------------

    def pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def poll(self, what, check, timeout=10.0):
        """Polls check (dispatching the bus's events meanwhile) until it gives
        something true, and returns that; fails after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            self.pump()
            result = check()
            if result:
                return result
            if self.process.poll() is not None:
                self.fail(f'the program ended (status {self.process.returncode}) '
                          f'while waiting for {what}')
            if time.monotonic() > deadline:
                self.fail(f'{what}: not seen within {timeout:g} s')
            time.sleep(0.03)

    def mark(self):
        """A place in the event record, for events_since and wait_event."""
        self.pump()
        return len(self.events)

    def events_since(self, mark, accessible=None, prefix=''):
        """The events since mark, from one control (by name) and of types
        starting with prefix."""
        self.pump()
        return [e for e in self.events[mark:]
                if e.type.startswith(prefix) and (accessible is None or e.name == accessible)]

    def wait_event(self, what, mark, accessible, prefix, match=lambda e: True, timeout=10.0):
        def found():
            return next((e for e in self.events_since(mark, accessible, prefix) if match(e)), None)
        return self.poll(what, found, timeout)

    def _record(self, raw):
        self.events.append(Event(raw))

    # -- reading the controls -------------------------------------------

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except GLib.Error:
                pass
        return None

    def window(self, title, timeout=10.0):
        """The shown top-level window with this title."""
        def shown():
            for i in range(self.app.childCount):
                child = self.app.getChildAtIndex(i)
                try:
                    if child.name == title and child.getState().contains(pyatspi.STATE_SHOWING):
                        return child
                except GLib.Error:
                    pass
            return None
        return self.poll(f'the window {title}', shown, timeout)

    def windows(self):
        return [self.app.getChildAtIndex(i).name for i in range(self.app.childCount)]

    def find(self, root, role, name):
        """The control of this role whose name is name (or matches it, for a
        compiled pattern) under root."""
        def matches(acc):
            if acc is None or acc.getRoleName() != role:
                return False
            return bool(name.fullmatch(acc.name)) if isinstance(name, re.Pattern) else acc.name == name
        return self.poll(f'a {role} named {name!r}', lambda: pyatspi.findDescendant(root, matches), 5)

    @staticmethod
    def text(acc):
        return acc.queryText().getText(0, -1)

    @staticmethod
    def extents(acc):
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    @staticmethod
    def focused(acc):
        return acc.getState().contains(pyatspi.STATE_FOCUSED)

    # -- acting as the user ----------------------------------------------

    def xdotool(self, *args):
        result = subprocess.run(['xdotool', *map(str, args)], capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            self.fail(f'xdotool {" ".join(map(str, args))} failed: {result.stderr.strip()}')
        return result.stdout

    def click(self, acc, repeat=1):
        x, y, w, h = self.extents(acc)
        self.xdotool('mousemove', '--sync', x + w // 2, y + h // 2,
                     'click', '--repeat', repeat, '--delay', 80, 1)

    def focus_window(self, title):
        """Gives the X keyboard focus to the window with this title."""
        escaped = re.escape(title)
        ids = self.poll(f'the X window {title}',
                        lambda: subprocess.run(['xdotool', 'search', '--onlyvisible', '--name',
                                                f'^{escaped}$'], capture_output=True,
                                               text=True, timeout=10).stdout.split())
        self.xdotool('windowfocus', '--sync', ids[0])

    def wait_exit(self, what):
        """Waits for the program to end by itself and checks it ended well."""
        deadline = time.monotonic() + 10
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                self.fail(f'the program did not end after {what}')
            self.pump()
            time.sleep(0.05)
        self.check(self.process.returncode == 0,
                   f'the program ended with status {self.process.returncode} after {what}')


def differing_pixels(a, b):
    """Pixels that differ between two pictures of the same size."""
    result = subprocess.run(['compare', '-metric', 'AE', a, b, 'null:'],
                            capture_output=True, text=True, timeout=20)
    return int(float(result.stderr.split()[0]))
