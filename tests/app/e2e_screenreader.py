"""End-to-end: a real screen reader, Orca, drills a file by ear. What Orca
speaks is read from its debug log (its "SPEECH OUTPUT" lines), keys go in
through xdotool, and what the program shows is read over the accessibility
bus to know what ought to be heard.

On opening a file the first question is spoken; a right answer's verdict is
spoken, and a wrong one's with the correct answer after it; the summary is
spoken; each message is spoken once, as it appears in Text1, while the keys
stay in the answer box; the score and the progress are not announced.

    e2e_desktop.sh --screen-reader PATH-TO-VELKARO e2e_screenreader.py
"""

import os
import re
import sys
import time

from desktop import (QUESTION_FORM, QUIZ_TITLE, RIGHT, SELECT_TITLE, SUMMARY, TRY_NEXT, WRONG_NORMAL,
                     Drive)

ANSWERS = {'Capital of France': 'Paris', 'Capital of Italy': 'Rome'}
# How Orca speaks a notification.
NOTIFICATION = 'notification '
# A line of Orca's debug log that it sent to speech: the text as it is, in
# single quotes, then the voice's settings (in brackets for some texts).
SPEECH_LINE = re.compile(r"^[\d:.]+ - SPEECH OUTPUT: '(.*)' ?(\{[^{}]*\}|\[\{[^{}]*\}\])$")

LOG = os.environ['VELKARO_E2E_SPEECH_LOG']

drive = Drive('e2e_screenreader', sys.argv[1],
              {'capitals.txt': ''.join(f'{q}\t{a}\n' for q, a in ANSWERS.items())})


def spoken():
    """Every utterance Orca has sent to speech so far, in order."""
    with open(LOG, errors='replace') as f:
        lines = [SPEECH_LINE.match(line) for line in f]
    return [m.group(1) for m in lines if m]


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


def text1_shows(pattern):
    return drive.poll(f'Text1 showing {pattern.pattern}', lambda: pattern.fullmatch(drive.text(text1)))


def type_answer(answer):
    drive.poll('the keyboard focus in Text2', lambda: drive.focused(text2))
    drive.xdotool('type', '--delay', 60, answer)
    drive.poll(f'{answer} typed into Text2', lambda: drive.text(text2) == answer)
    drive.xdotool('key', 'Return')


select = drive.window(SELECT_TITLE)
drive.focus_window(SELECT_TITLE)
at = wait_spoken('the file list', 0, lambda said: said.startswith('List with'))
start = drive.mark()
drive.xdotool('key', 'Return')
quiz = drive.window(QUIZ_TITLE)
text1 = drive.find(quiz, 'text', 'Message')
text2 = drive.find(quiz, 'text', 'Answer')
drive.focus_window(QUIZ_TITLE)
first = text1_shows(QUESTION_FORM)
at = wait_spoken('the first question as the drill opens', at, heard(first.group(0)))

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
shown = [e.data for e in drive.events_since(start, 'Message', 'object:text-changed:insert')]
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
print('e2e_screenreader: passed')
