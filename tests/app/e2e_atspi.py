"""End-to-end: the program as a screen reader meets it, over the real
accessibility bus (at-spi2-core, read with Debian's pyatspi).

Both windows' trees are read whole: every control's role, name and
description, the menus and their items. The file is chosen by keyboard
(Down, then Return on the highlighted entry) with the focus events a screen
reader follows. A pass is then played through the bus alone: each answer set
through the editable-text interface, OK pressed through its action, the
messages and the score heard as events; the program ends by the 終了 menu
item's action.

    e2e_desktop.sh PATH-TO-VELKARO e2e_atspi.py
"""

import sys

import pyatspi

from desktop import (ANSWER_BOX, FILE_LIST, MESSAGE_BOX, QUESTION_FORM, QUIZ_TITLE, RIGHT,
                     SELECT_TITLE, SUMMARY, TRY_NEXT, WRONG_NORMAL, Drive, expected_text)

CAPITALS = {'France': 'Paris', 'Italy': 'Rome'}

# (role, name, description, children) as a screen reader finds them; Qt's
# unnamed containers are left out (their children count as their parent's),
# and so are the hidden scroll bars of Text1 and the notifications that carry
# Text1's messages to a screen reader (check_notifications). SELECT VL FILE
# names the folder it lists.
def select_tree(folder):
    return ('filler', SELECT_TITLE, expected_text('selectDescription', folder), [
        ('label', expected_text('SelectHeading'), expected_text('PromptDescription'), []),
        ('list', expected_text('FileListName'), expected_text('FileListDescription'), [
            ('list item', 'animals.txt', '', []),
            ('list item', 'capitals.txt', '', []),
        ]),
    ])


def menu(caption, description, items):
    popup = [('separator', '', '', []) if item is None else ('menu item', item, '', [])
             for item in items]
    return ('menu item', caption.split()[0], '', [('popup menu', caption, description, popup)])


QUIZ_TREE = ('frame', QUIZ_TITLE, expected_text('MainDescription'), [
    ('menu bar', expected_text('MenuBarName'), expected_text('MenuBarDescription'), [
        menu(expected_text('FileMenuName'), expected_text('FileMenuDescription'),
             [expected_text('OpenItem'), None, expected_text('EndItem')]),
        menu(expected_text('ConfigMenuName'), expected_text('ConfigMenuDescription'),
             [expected_text('PauseLengthItem'), None, expected_text('CopyrightItem')]),
    ]),
    ('text', expected_text('MessageName'), expected_text('MessageDescription'), []),
    ('text', expected_text('AnswerName'), expected_text('AnswerDescription'), []),
    ('label', expected_text('askedCounterName', 1), expected_text('AskedCounterDescription'), []),
    ('label', expected_text('ProgressHeading'), expected_text('ProgressHeadingDescription'), []),
    ('label', expected_text('progressName', '0 / 2 / 0.00%'), expected_text('ProgressDescription'), []),
    ('label', expected_text('ScoreHeading'), expected_text('ScoreHeadingDescription'), []),
    ('label', expected_text('scoreName', 0), expected_text('ScoreDescription'), []),
    ('label', expected_text('TimeHeading'), expected_text('TimeHeadingDescription'), []),
    ('label', expected_text('timeName', ''), expected_text('TimeDescription'), []),
    ('radio button', expected_text('NormalName'), expected_text('NormalDescription'), []),
    ('radio button', expected_text('MemorizeName'), expected_text('MemorizeDescription'), []),
    ('radio button', expected_text('SpeedyName'), expected_text('SpeedyDescription'), []),
    ('push button', expected_text('ExitName'), expected_text('ExitDescription'), []),
    ('push button', expected_text('OkCaption'), expected_text('OkDescription'), []),
])


def tree(acc):
    """The tree under acc as (role, name, description, children)."""
    def children(node):
        found = []
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            role = child.getRoleName()
            if role in ('scroll bar', 'notification'):
                continue
            if role == 'filler' and not child.name:
                found += children(child)
            else:
                found.append((role, child.name, child.description, children(child)))
        return found
    return (acc.getRoleName(), acc.name, acc.description, children(acc))


def differences(got, expected, path=''):
    """Where two trees differ, as readable lines."""
    role, name, description, kids = got
    here = f'{path}/{role} {name!r}'
    if got[:3] != expected[:3]:
        return [f'{here}: found {got[:3]}, expected {expected[:3]}']
    lines = []
    if [k[:2] for k in kids] != [k[:2] for k in expected[3]]:
        return [f'{here}: children {[k[:2] for k in kids]}, expected {[k[:2] for k in expected[3]]}']
    for mine, theirs in zip(kids, expected[3]):
        lines += differences(mine, theirs, here)
    return lines


def check_tree(window, expected):
    wrong = differences(tree(window), expected)
    drive.check(not wrong, f'the tree of {expected[1]} over the bus:\n    ' + '\n    '.join(wrong))


def check_notifications(window, message):
    """The notifications under the window: some, each with no name yet or
    the message Text1 shows, of no size and out of the keyboard's way."""
    found = []

    def walk(node):
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child.getRoleName() == 'notification':
                found.append(child)
            walk(child)
    walk(window)
    drive.check(found, f'{window.name} has no notification to speak its messages through')
    for notification in found:
        drive.check(notification.name in ('', message),
                    f'a notification of {window.name} reads {notification.name!r}, not {message!r}')
        drive.check(drive.extents(notification)[2:] == (0, 0),
                    f'a notification of {window.name} takes {drive.extents(notification)[2:]} on the screen')
        drive.check(not notification.getState().contains(pyatspi.STATE_FOCUSABLE),
                    f'a notification of {window.name} can take the focus')


def check_states(window, wanted):
    """Every control outside the closed menus is shown and enabled, no text
    box is read-only, and the controls named in wanted have those states as
    well."""
    def walk(node, in_menu):
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            role = child.getRoleName()
            hidden = in_menu or role == 'popup menu'
            if child.name and not hidden:
                states = {pyatspi.stateToString(s) for s in child.getState().getStates()}
                missing = ({'showing', 'enabled'} | wanted.get(child.name, set())) - states
                drive.check(not missing, f'{role} {child.name!r} in {window.name} lacks the '
                                         f'states {sorted(missing)}; it has {sorted(states)}')
                drive.check(role != 'text' or 'read only' not in states,
                            f'the text box {child.name!r} in {window.name} is read-only')
            walk(child, hidden)
    walk(window, False)


def press(acc, action='Press'):
    """Runs a control's action over the bus, as a screen reader's command does."""
    actions = acc.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    drive.check(action in names, f'{acc.getRoleName()} {acc.name!r} offers {names}, not {action!r}')
    actions.doAction(names.index(action))


def focus_moved_to(what, mark, name):
    """The focus events a screen reader follows: the control's focused state
    set, and the focus event."""
    drive.wait_event(f'the focused state on {what}', mark, name, 'object:state-changed:focused',
                     lambda e: e.detail1 == 1)
    drive.wait_event(f'the focus event for {what}', mark, name, 'focus:')


drive = Drive('e2e_atspi', sys.argv[1], {
    'animals.txt': 'cat\tねこ\n',
    'capitals.txt': ''.join(f'{q}\t{a}\n' for q, a in CAPITALS.items()),
})

# SELECT VL FILE: its tree, and the focus on the list as it opens.
select = drive.window(SELECT_TITLE)
focus_moved_to(f'the file list as {SELECT_TITLE} opens', 0, FILE_LIST)
check_tree(select, select_tree(drive.folder))
check_states(select, {FILE_LIST: {'focused'}})
drive.shot('select')

# Choosing by keyboard: Down highlights the second file, Return opens it.
drive.focus_window(SELECT_TITLE)
mark = drive.mark()
drive.xdotool('key', 'Down')
focus_moved_to('capitals.txt after Down', mark, 'capitals.txt')
mark = drive.mark()
drive.xdotool('key', 'Return')
quiz = drive.window(QUIZ_TITLE)
drive.wait_event(f'{QUIZ_TITLE} activated', mark, QUIZ_TITLE, 'window:activate')
focus_moved_to(f'the answer box as {QUIZ_TITLE} opens', mark, ANSWER_BOX)
drive.poll(f'{SELECT_TITLE} gone after the choice', lambda: SELECT_TITLE not in drive.windows())
check_tree(quiz, QUIZ_TREE)
check_notifications(quiz, drive.text(drive.find(quiz, 'text', MESSAGE_BOX)))
check_states(quiz, {MESSAGE_BOX: {'editable', 'multi line'}, ANSWER_BOX: {'editable', 'focused'},
                    expected_text('NormalName'): {'checked'}})
drive.shot('quiz')

# The pass, through the bus alone.
text1 = drive.find(quiz, 'text', MESSAGE_BOX)
text2 = drive.find(quiz, 'text', ANSWER_BOX)
ok = drive.find(quiz, 'push button', 'OK')


def heard(what, mark, name, match):
    """Waits for the event in which the screen reader hears a control change:
    Text1's inserted text, or a label's new name."""
    if name is None:
        event = drive.wait_event(what, mark, None, 'object:property-change:accessible-name',
                                 lambda e: match(e.name))
        return event.name
    return drive.wait_event(what, mark, name, 'object:text-changed:insert',
                            lambda e: match(e.data)).data


def answer(typed):
    """Sets Text2 through the editable-text interface and presses OK; returns
    the event mark from before the press."""
    mark = drive.mark()
    drive.check(text2.queryEditableText().setTextContents(typed), f'Text2 refused {typed!r}')
    heard(f'{typed!r} inserted into Text2', mark, ANSWER_BOX, lambda data: data == typed)
    mark = drive.mark()
    press(ok)
    return mark


def question_heard(mark, number):
    form = QUESTION_FORM.fullmatch(heard(f'question {number}', mark, MESSAGE_BOX,
                                         lambda data: bool(QUESTION_FORM.fullmatch(data))))
    heard(f'the counter at Q.{number}', mark, None, lambda name: name == expected_text('askedCounterName', number))
    return form.group(1)


def scored(mark, before):
    feedback = heard('the right-answer feedback', mark, MESSAGE_BOX, lambda d: bool(RIGHT.fullmatch(d)))
    after = before + 1 + int(RIGHT.fullmatch(feedback).group(1))
    heard(f'the score {after}', mark, None, lambda name: name == expected_text('scoreName', after))
    return after


question = QUESTION_FORM.fullmatch(drive.text(text1)).group(1)
mark = answer(CAPITALS[question])
score = scored(mark, 0)
heard('the progress after one question', mark, None, lambda name: name == expected_text('progressName', '1 / 2 / 50.00%'))
second = question_heard(mark, 2)
drive.check(second != question, f'the completed question {question} was asked again')

# A wrong answer: the verdict, then the correct answer, both heard.
mark = answer('London')
heard('the wrong-answer feedback', mark, MESSAGE_BOX, lambda data: data == WRONG_NORMAL)
shown = heard('the correct answer after the pause', mark, MESSAGE_BOX, lambda data: data != WRONG_NORMAL)
drive.check(shown == CAPITALS[second], f'Text1 showed {shown!r} as the answer to {second}')
mark = answer(shown)
heard('the verdict on the retyped answer', mark, MESSAGE_BOX, lambda data: data == TRY_NEXT)
drive.check(question_heard(mark, 3) == second, 'the question answered wrong did not come again')
mark = answer(CAPITALS[second])
score = scored(mark, score)
summary = SUMMARY.fullmatch(heard('the pass summary', mark, MESSAGE_BOX, lambda d: bool(SUMMARY.fullmatch(d))))
total = int(summary.group(4))
drive.check(total == score + int(summary.group(3)),
            f'the summary gives a total of {total} for {score} points and a bonus of {summary.group(3)}')
heard(f'the score {total} after the summary', mark, None, lambda name: name == expected_text('scoreName', total))
drive.shot('summary')

press(drive.find(quiz, 'menu item', expected_text('EndItem')))
drive.wait_exit('the 終了 menu item pressed over the bus')
print('e2e_atspi: passed')
