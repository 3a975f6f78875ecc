"""End-to-end: a real screen reader, Orca, drills a file by ear. What Orca
speaks is read from its debug log (its "SPEECH OUTPUT" lines), keys go in
through xdotool, and what the program shows is read over the accessibility
bus to know what ought to be heard.

On opening a file the first question is spoken after the drill window's
introduction, and heard whole: nothing interrupts Orca while it speaks it,
whether the file is chosen from the list with Return or named on the command
line. A right answer's verdict is spoken, and a wrong one's with the correct
answer after it; the summary is spoken; each message is spoken once, as it
appears in Text1, while the keys stay in the answer box; the score and the
progress are not announced.

    e2e_desktop.sh --screen-reader PATH-TO-VELKARO e2e_screenreader.py
"""

import os
import re
import sys
import time

from desktop import (ANSWER_BOX, MESSAGE_BOX, QUESTION_FORM, QUIZ_TITLE, RIGHT, SELECT_TITLE,
                     SUMMARY, TRY_NEXT, WRONG_NORMAL, Drive, expected_text)

ANSWERS = {'Capital of France': 'Paris', 'Capital of Italy': 'Rome'}
# How Orca speaks a notification.
NOTIFICATION = 'notification '
# A line of Orca's debug log that it sent to speech: its time, the text as it
# is, in single quotes, then the voice's settings (in brackets for some texts).
SPEECH_LINE = re.compile(r"^([\d:.]+) - SPEECH OUTPUT: '(.*)' ?(\{[^{}]*\}|\[\{[^{}]*\}\])$")
# Orca stopping whatever it is saying (a key typed, the window left).
INTERRUPTION = re.compile(r'^([\d:.]+) - DEFAULT: Interrupting presentation$')
# Long enough to speak a short question whole.
HEARING_SECONDS = 1.5
# What Orca says of the drill window as it becomes active: its caption, and
# the answer box's description as the box takes the focus.
INTRODUCTION = (QUIZ_TITLE, expected_text('AnswerDescription'))

LOG = os.environ['VELKARO_E2E_SPEECH_LOG']

FILES = {'capitals.txt': ''.join(f'{q}\t{a}\n' for q, a in ANSWERS.items())}
drive = Drive('e2e_screenreader', sys.argv[1], FILES)


def seconds(clock):
    """A time of Orca's log, HH:MM:SS.micro, in seconds of its day."""
    hours, minutes, rest = clock.split(':')
    return int(hours) * 3600 + int(minutes) * 60 + float(rest)


def timed_speech():
    """Every utterance Orca has sent to speech so far, in order, as (time,
    text), and the times it interrupted speech."""
    with open(LOG, errors='replace') as f:
        lines = f.read().splitlines()
    said = [(seconds(m.group(1)), m.group(2)) for m in map(SPEECH_LINE.match, lines) if m]
    stops = [seconds(m.group(1)) for m in map(INTERRUPTION.match, lines) if m]
    return said, stops


def spoken():
    """Every utterance Orca has sent to speech so far, in order."""
    return [text for _, text in timed_speech()[0]]


def heard(message):
    """Orca ends an utterance with a full stop where the text has none."""
    return lambda said: said in (NOTIFICATION + message, NOTIFICATION + message + '.')


def wait_spoken(what, since, match, timeout=10.0):
    """Waits until Orca says something that match accepts, after the first
    since utterances; returns how many utterances there are up to it."""
    deadline = time.monotonic() + timeout
    while True:
        said = spoken()
        found = next((i + 1 for i in range(since, len(said)) if match(said[i])), None)
        if found:
            return found
        if time.monotonic() > deadline:
            drive.fail(f'Orca did not speak {what} within {timeout:g} s; it said {said[since:]}')
        drive.pump()
        time.sleep(0.05)


def heard_whole(what, since, message):
    """Waits until Orca speaks message after the drill window's introduction
    (both after the first since utterances), then for as long as it takes to
    say it, and checks that nothing stopped Orca meanwhile; returns how many
    utterances there are up to it."""
    at = wait_spoken(what, since, heard(message))
    time.sleep(HEARING_SECONDS)
    said, stops = timed_speech()
    started, _ = said[at - 1]
    earlier = [text for _, text in said[since:at - 1]]
    for part in INTRODUCTION:
        drive.check(any(text.startswith(part) for text in earlier),
                    f'Orca spoke {what} before {part!r} of the window\'s introduction: {said[since:at]}')
    cut = [stop - started for stop in stops if 0 <= stop - started < HEARING_SECONDS]
    drive.check(not cut, f'Orca stopped speaking {what} {cut[0] if cut else 0:.3f} s after it began')
    return at


def text1_shows_in(message, pattern):
    return drive.poll(f'Text1 showing {pattern.pattern}', lambda: pattern.fullmatch(drive.text(message)))


def text1_shows(pattern):
    return text1_shows_in(text1, pattern)


def type_answer(answer):
    drive.poll('the keyboard focus in Text2', lambda: drive.focused(text2))
    drive.xdotool('type', '--delay', 60, answer)
    drive.poll(f'{answer} typed into Text2', lambda: drive.text(text2) == answer)
    drive.xdotool('key', 'Return')


select = drive.window(SELECT_TITLE)
drive.focus_window(SELECT_TITLE)
at = wait_spoken('the file list', 0, lambda said: said.startswith('List with'))
start = drive.mark()
# The window manager gives the drill window the keyboard, as a desktop's does.
drive.xdotool('key', 'Return')
quiz = drive.window(QUIZ_TITLE)
text1 = drive.find(quiz, 'text', MESSAGE_BOX)
text2 = drive.find(quiz, 'text', ANSWER_BOX)
first = text1_shows(QUESTION_FORM)
at = heard_whole('the first question of a file chosen from the list', at, first.group(0))
drive.focus_window(QUIZ_TITLE)

# A right answer, then the next question.
type_answer(ANSWERS[first.group(1)])
right = text1_shows(RIGHT)
at = wait_spoken('the verdict on a right answer', at, heard(right.group(0)))
second = text1_shows(QUESTION_FORM)
at = wait_spoken('the second question', at, heard(second.group(0)))
correct = ANSWERS[second.group(1)]

# A wrong one: the verdict, then the correct answer, which the user types.
type_answer('xyz')
at = wait_spoken('the verdict on a wrong answer', at, heard(WRONG_NORMAL))
at = wait_spoken('the correct answer after the verdict', at, heard(correct))
drive.xdotool('key', 'ctrl+a', 'BackSpace')
drive.poll('Text2 emptied', lambda: drive.text(text2) == '')
type_answer(correct)
at = wait_spoken('the note after the correct answer is typed', at, heard(TRY_NEXT))

# NORMAL asks the question again; right this time, the pass ends.
again = text1_shows(QUESTION_FORM)
at = wait_spoken('the question asked again', at, heard(again.group(0)))
type_answer(ANSWERS[again.group(1)])
text1_shows(RIGHT)
summary = text1_shows(SUMMARY)
at = wait_spoken('the summary', at, heard(summary.group(0)))

# Heard are exactly the messages Text1 was given, each once, in order.
shown = [e.data for e in drive.events_since(start, MESSAGE_BOX, 'object:text-changed:insert')]
said = spoken()
notified = [s[len(NOTIFICATION):] for s in said if s.startswith(NOTIFICATION)]
drive.check(len(notified) == len(shown) and all(heard(m)(NOTIFICATION + n) for m, n in zip(shown, notified)),
            f'Orca spoke the notifications {notified}, Text1 showed {shown}')
# Each message only as its notification: never a second time from Text1.
for message in shown:
    times = sum(message in s for s in said)
    drive.check(times == shown.count(message), f'Orca spoke {message!r} {times} times')
# The score and progress are read on demand only.
chatter = [s for s in said if s.startswith('Score') or re.search(r'\d+ / \d+ / ', s)]
drive.check(not chatter, f'Orca announced {chatter}')

# Closed from the keyboard, as a user without sight would (with Orca on, a
# click through xdotool took 15 s to return).
drive.xdotool('key', 'alt+F4')
drive.wait_exit('Alt+F4')

# A file named on the command line opens the drill window at once; its first
# question too is heard after the window's introduction, and whole.
at = len(spoken())
drive = Drive('e2e_screenreader (command line)', sys.argv[1], FILES, args=['capitals.txt'])
quiz = drive.window(QUIZ_TITLE)
first = text1_shows_in(drive.find(quiz, 'text', MESSAGE_BOX), QUESTION_FORM)
heard_whole('the first question of a file named on the command line', at, first.group(0))
drive.xdotool('key', 'alt+F4')
drive.wait_exit('Alt+F4')
print('e2e_screenreader: passed')
