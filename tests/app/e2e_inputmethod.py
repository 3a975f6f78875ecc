"""End-to-end: answers typed through a real Japanese input method in
hiragana, the one e2e_desktop.sh started (ibus with anthy, or fcitx5 with
mozc), keys sent by xdotool to the program on a real X server, what the
program shows read over the accessibility bus.

Romaji typed into Text2 stays a preedit and judges nothing; Escape cancels it
and judges nothing either; Return while composing only commits the kana; the
next Return judges, and a right answer in kana scores. A click on OK while composing commits the composition and judges
it: a right answer scores, a wrong one shows the wrong-answer text and then the
correct answer over the kept one, all selected, so that composing the correct
one replaces it. Played in NORMAL, MEMORIZE and SPEEDY, then again while a
nine-second pause runs, composing across one of its ticks (the pause length
typed through the input method too).

    e2e_desktop.sh --input-method[=ibus|fcitx5] PATH-TO-VELKARO e2e_inputmethod.py
"""

import os
import re
import sys
import time

import pyatspi

from desktop import (ANSWER_BOX, MESSAGE_BOX, QUESTION_FORM, QUIZ_TITLE, RIGHT, SELECT_TITLE,
                     TRY_NEXT, WRONG_NORMAL, Drive, differing_pixels)

# Each question's answer, and the romaji that anthy turns into it.
QUESTIONS = {
    'mountain': ('やま', 'yama'),
    'river': ('かわ', 'kawa'),
    'sea': ('うみ', 'umi'),
    'sky': ('そら', 'sora'),
    'cat': ('ねこ', 'neko'),
    'dog': ('いぬ', 'inu'),
}
# Long enough that the answer composed during it is judged well before its end.
PAUSE = 9
# A preedit of two kana changes far more of the answer box than a blinking caret.
DRAWN_PIXELS = 100

INPUT_METHOD = os.environ['VELKARO_E2E_INPUT_METHOD']
drive = Drive(f'e2e_inputmethod ({INPUT_METHOD})', sys.argv[1],
              {'kana.txt': ''.join(f'{q}\t{a}\n' for q, (a, _) in QUESTIONS.items())},
              input_method=INPUT_METHOD)
text = drive.text

select = drive.window(SELECT_TITLE)
drive.click(drive.find(select, 'list item', 'kana.txt'), repeat=2)
quiz = drive.window(QUIZ_TITLE)
text1 = drive.find(quiz, 'text', MESSAGE_BOX)
text2 = drive.find(quiz, 'text', ANSWER_BOX)
score_label = drive.find(quiz, 'label', re.compile(r'Score \d*'))
drive.focus_window(QUIZ_TITLE)
drive.poll('the keyboard focus in Text2', lambda: drive.focused(text2))


def wait_composing(box):
    """Waits until the input method composes in the focused, empty box. Just
    after the focus moved back into it, the input method may still pass a key
    straight through: 'a' is typed until it shows as a preedit, which Escape
    cancels."""
    empty = drive.shot('empty-box', crop=box)
    for _ in range(20):
        drive.xdotool('type', 'a')

        def outcome():
            if text(box):
                return 'passed through'
            return differing_pixels(empty, drive.shot('probe', crop=box)) > DRAWN_PIXELS / 2 and 'composed'
        if drive.poll("the key 'a' shown in the box, composed or not", outcome, 3) == 'composed':
            drive.xdotool('key', 'Escape')
            drive.poll('the probe preedit cancelled', lambda: differing_pixels(
                empty, drive.shot('probe-cancelled', crop=box)) < DRAWN_PIXELS / 2)
            return
        drive.xdotool('key', 'BackSpace')
        drive.poll('the probe key removed', lambda: text(box) == '')
        time.sleep(0.1)
    drive.fail("'a' typed into the focused box went straight in 20 times and never showed as "
               f'a preedit: the program is not composing through {INPUT_METHOD}')


def score():
    return int(score_label.name.split()[-1])


def asked():
    """The question Text1 asks (waiting for one), with its answer and romaji."""
    form = drive.poll('a question in Text1', lambda: QUESTION_FORM.fullmatch(text(text1)))
    return form.group(1), *QUESTIONS[form.group(1)]


def other_than(question):
    """An answer and its romaji that are wrong for this question."""
    return next(v for q, v in QUESTIONS.items() if q != question)


def settle():
    """Waits until the program has handled every key sent so far. Home and End
    pass through the input method once nothing is composed, in the order of
    the keys before them; the caret moves they cause arrive after anything
    those keys did."""
    for key, offset in (('Home', 0), ('End', len(text(text2)))):
        mark = drive.mark()
        drive.xdotool('key', key)
        drive.wait_event(f'the caret moved by {key}', mark, ANSWER_BOX, 'object:text-caret-moved',
                         lambda e: e.detail1 == offset)


def compose_and_commit(romaji, kana, label, across_a_tick=False):
    """Types romaji into the empty Text2, checks it shows as a preedit (kept
    over a tick of the running timers if across_a_tick), and commits it with
    Return. Checks that nothing was judged or committed before that Return."""
    message, points = text(text1), score()
    mark = drive.mark()
    drive.xdotool('type', '--delay', 100, romaji)

    def preedit_shown():
        committed = text(text2)
        if committed:
            drive.fail(f'typing {romaji!r} put {committed!r} straight into Text2 with no '
                       f'preedit: the program is not composing through {INPUT_METHOD}')
        shot = drive.shot(f'{label}-preedit', crop=text2)
        return differing_pixels(empty_box, shot) > DRAWN_PIXELS
    drive.poll(f'a preedit of {romaji!r} drawn in Text2', preedit_shown)
    if across_a_tick:
        # Two ticks of the clock are a second apart, so the pause timer has
        # ticked between them as well.
        ticks = drive.mark()
        drive.poll('two ticks of the clock while composing', lambda: len([
            e for e in drive.events_since(ticks, None, 'object:property-change:accessible-name')
            if (e.name or '').startswith('Time past ')]) >= 2, 5)
        drive.check(text(text2) == '', f'the preedit of {romaji!r} was committed to '
                                       f'{text(text2)!r} while the pause ran')
        drive.check(preedit_shown(), f'the preedit of {romaji!r} went away while the pause ran')

    drive.xdotool('key', 'Return')
    drive.poll(f'{kana} committed into Text2 by the Return while composing',
               lambda: text(text2) == kana)
    drive.shot(f'{label}-committed')
    settle()
    committed = [e.data for e in drive.events_since(mark, ANSWER_BOX, 'object:text-changed:insert')]
    drive.check(committed == [kana], f'composing {kana} put {committed} into Text2, not the one '
                                     'commit of the Return')
    judged = drive.events_since(mark, MESSAGE_BOX, 'object:text-changed:insert')
    drive.check(not judged and text(text1) == message,
                f'Return while composing {kana} judged: Text1 went from {message!r} to '
                f'{text(text1)!r}')
    drive.check(score() == points, f'Return while composing {kana} changed the score to {score()}')
    drive.check(text(text2) == kana,
                f'Return while composing {kana} changed Text2 to {text(text2)!r}')


def cancel_composing(romaji, label):
    """Types romaji into the empty Text2 and cancels the preedit with Escape:
    nothing is committed or judged."""
    message, points = text(text1), score()
    mark = drive.mark()
    drive.xdotool('type', '--delay', 100, romaji)
    drive.poll(f'a preedit of {romaji!r} drawn in Text2',
               lambda: differing_pixels(empty_box, drive.shot(f'{label}-preedit', crop=text2)) > DRAWN_PIXELS)
    drive.xdotool('key', 'Escape')
    drive.poll(f'the preedit of {romaji!r} cancelled by Escape', lambda: differing_pixels(
        empty_box, drive.shot(f'{label}-cancelled', crop=text2)) < DRAWN_PIXELS / 2)
    # Past the keys sent so far: Tab and back pass through the input method in
    # their order, and a preedit left over would be committed as the focus
    # leaves.
    drive.xdotool('key', 'Tab')
    drive.poll('the keyboard focus in Text1 after Tab', lambda: drive.focused(text1))
    drive.xdotool('key', 'shift+Tab')
    drive.poll('the keyboard focus back in Text2 after Shift+Tab', lambda: drive.focused(text2))
    committed = [e.data for e in drive.events_since(mark, ANSWER_BOX, 'object:text-changed:insert')]
    drive.check(not committed and text(text2) == '',
                f'Escape while composing {romaji!r} put {committed} into Text2, which reads {text(text2)!r}')
    # The focus passing through Text1 may have it tell its text again (ibus
    # sets an empty preedit there); a judgement writes another.
    judged = [e.data for e in drive.events_since(mark, MESSAGE_BOX, 'object:text-changed:insert')
              if e.data != message]
    drive.check(not judged and text(text1) == message,
                f'Escape while composing judged: Text1 showed {judged} after {message!r}')
    drive.check(score() == points, f'Escape while composing changed the score to {score()}')
    wait_composing(text2)


def judge(label):
    """The Return after the commit; returns the event mark from before it."""
    mark = drive.mark()
    drive.xdotool('key', 'Return')
    drive.shot(f'{label}-judged')
    return mark


def next_question(mark, after):
    drive.wait_event(f'the next question after {after}', mark, MESSAGE_BOX,
                     'object:text-changed:insert', lambda e: QUESTION_FORM.fullmatch(e.data))
    drive.poll('Text2 emptied for the next question', lambda: text(text2) == '')


def right_answer_scores(mode):
    question, kana, romaji = asked()
    points = score()
    compose_and_commit(romaji, kana, mode)
    mark = judge(mode)
    feedback = drive.wait_event(f'{mode}: the right-answer feedback for {kana}', mark, MESSAGE_BOX,
                                'object:text-changed:insert', lambda e: RIGHT.fullmatch(e.data))
    expected = points + 1 + int(RIGHT.fullmatch(feedback.data).group(1))
    drive.wait_event(f'{mode}: the score raised to {expected}', mark, None,
                     'object:property-change:accessible-name', lambda e: e.name == f'Score {expected}')
    next_question(mark, f'the right answer in {mode}')


def choose_mode(caption):
    option = drive.find(quiz, 'radio button', f'{caption} mode')
    drive.click(option)
    drive.poll(f'{caption} selected', lambda: option.getState().contains(pyatspi.STATE_CHECKED))
    # Back to the answer box, as the user would before typing.
    drive.click(text2)
    drive.poll('the keyboard focus back in Text2', lambda: drive.focused(text2))
    wait_composing(text2)


def composition_settled(romaji, label):
    """Waits until the composition of romaji typed into Text2 is drawn and
    stays: two pictures a moment apart differ by no more than a blinking
    caret, and neither shows the box empty."""
    def settled():
        first = drive.shot(f'{label}-composing', crop=text2)
        time.sleep(0.3)
        second = drive.shot(f'{label}-composing', crop=text2)
        return (differing_pixels(empty_box, first) > DRAWN_PIXELS
                and differing_pixels(empty_box, second) > DRAWN_PIXELS
                and differing_pixels(first, second) < DRAWN_PIXELS / 2)
    drive.poll(f'the composition of {romaji!r} drawn in Text2 and done', settled)


def click_ok_while_composing(romaji, kana, label):
    """Composes kana in the empty Text2 and clicks OK with it still composing:
    the click must commit it and judge it. Returns the mark from before the
    click."""
    message, points = text(text1), score()
    drive.xdotool('type', '--delay', 100, romaji)
    composition_settled(romaji, label)
    drive.check(text(text2) == '', f'typing {romaji!r} put {text(text2)!r} straight into Text2: '
                                   'the program is not composing through the input method')
    drive.check(text(text1) == message and score() == points,
                f'composing {kana} judged before OK was clicked: Text1 shows {text(text1)!r}')
    mark = drive.mark()
    drive.click(ok_button)
    drive.shot(f'{label}-ok-clicked')
    commit = drive.wait_event(f'{kana} committed into Text2 by the click on OK', mark, ANSWER_BOX,
                              'object:text-changed:insert', lambda e: e.data == kana)
    judged = drive.wait_event('the judgement of the click on OK', mark, MESSAGE_BOX,
                              'object:text-changed:insert')
    drive.check(drive.events.index(commit) < drive.events.index(judged),
                f'the click on OK judged {judged.data!r} before {kana} was committed')
    committed = [e.data for e in drive.events_since(mark, ANSWER_BOX, 'object:text-changed:insert')]
    drive.check(committed == [kana], f'the click on OK put {committed} into Text2, not the '
                                     f'composed {kana} once')
    return mark


def right_answer_composed_scores_by_ok():
    question, kana, romaji = asked()
    points = score()
    mark = click_ok_while_composing(romaji, kana, 'ok-right')
    feedback = drive.wait_event(f'OK: the right-answer feedback for the composed {kana}', mark,
                                MESSAGE_BOX, 'object:text-changed:insert',
                                lambda e: RIGHT.fullmatch(e.data))
    expected = points + 1 + int(RIGHT.fullmatch(feedback.data).group(1))
    drive.wait_event(f'OK: the score raised to {expected}', mark, None,
                     'object:property-change:accessible-name', lambda e: e.name == f'Score {expected}')
    next_question(mark, f'the composed right answer judged by OK')


def wrong_answer_composed_by_ok_then_shown_one_typed_over_it():
    """NORMAL: the composed wrong answer judged by OK shows the wrong-answer
    text, then the correct answer with the wrong one kept and all selected;
    the correct one composed straight away replaces it and moves on."""
    question, kana, romaji = asked()
    wrong_kana, wrong_romaji = other_than(question)
    points = score()
    mark = click_ok_while_composing(wrong_romaji, wrong_kana, 'ok-wrong')
    drive.wait_event(f'OK: the wrong-answer text for the composed {wrong_kana}', mark, MESSAGE_BOX,
                     'object:text-changed:insert', lambda e: e.data == WRONG_NORMAL)
    drive.wait_event(f'the correct answer {kana} shown after the pause', mark, MESSAGE_BOX,
                     'object:text-changed:insert', lambda e: e.data == kana)
    drive.shot('ok-wrong-answer-shown')
    drive.check(text(text2) == wrong_kana,
                f'Text2 holds {text(text2)!r} when the answer shows, not the kept {wrong_kana!r}')
    selection = text2.queryText()
    drive.check(selection.getNSelections() == 1
                and tuple(selection.getSelection(0)) == (0, len(wrong_kana)),
                f'the kept {wrong_kana!r} is not all selected when the answer shows')
    drive.check(drive.focused(text2), 'Text2 lost the focus when the answer showed')
    drive.check(score() == points, f'the wrong answer changed the score to {score()}')

    drive.xdotool('type', '--delay', 100, romaji)
    drive.poll(f'the kept {wrong_kana!r} replaced as {romaji!r} is composed',
               lambda: text(text2) == '')
    composition_settled(romaji, 'over-kept')
    drive.xdotool('key', 'Return')
    drive.poll(f'{kana} committed over the kept answer', lambda: text(text2) == kana)
    settle()
    mark = judge('over-kept')
    drive.wait_event(f'the judgement of {kana} typed over the kept answer', mark, MESSAGE_BOX,
                     'object:text-changed:insert', lambda e: e.data == TRY_NEXT)
    next_question(mark, 'the shown answer typed over the kept one')
    drive.check(score() == points, f'the shown answer typed again changed the score to {score()}')


wait_composing(text2)
empty_box = drive.shot('empty-answer-box', crop=text2)
ok_button = drive.find(quiz, 'push button', 'OK')

# NORMAL, the mode a file opens in; a composition cancelled first.
cancel_composing(asked()[2], 'cancelled')
right_answer_scores('NORMAL')
# OK clicked while the answer is still composed judges the composed answer.
right_answer_composed_scores_by_ok()
wrong_answer_composed_by_ok_then_shown_one_typed_over_it()

choose_mode('MEMORIZE')
right_answer_scores('MEMORIZE')

# SPEEDY judges without comparing: a wrong answer committed stays as typed
# until the Return after it reveals the stored one, and the pause end scores.
choose_mode('SPEEDY')
question, kana, _ = asked()
wrong_kana, wrong_romaji = other_than(question)
points = score()
compose_and_commit(wrong_romaji, wrong_kana, 'SPEEDY')
mark = judge('SPEEDY')
drive.poll(f'SPEEDY: the stored answer {kana} revealed in Text2', lambda: text(text2) == kana)
drive.wait_event(f'SPEEDY: the score raised to {points + 1} at the pause end', mark, None,
                 'object:property-change:accessible-name', lambda e: e.name == f'Score {points + 1}')
next_question(mark, 'the SPEEDY pause')

# The pause length, typed through the input method as well: the digit comes
# as a full-width preedit that Return commits; the next Return accepts.
choose_mode('NORMAL')
settings = drive.find(quiz, 'menu item', '設定')
drive.click(settings)
drive.click(drive.find(settings, 'menu item', '次画面への切替速度'))
dialog = drive.window('待ち秒数設定')
field = drive.find(dialog, 'text', re.compile('.*'))
drive.poll('the pause length field focused', lambda: drive.focused(field))
drive.xdotool('key', 'ctrl+a', 'BackSpace')
drive.poll('the pause length field emptied', lambda: text(field) == '')
wait_composing(field)
drive.xdotool('type', '--delay', 100, str(PAUSE))
drive.xdotool('key', 'Return')
drive.poll('the full-width digit committed into the pause length field',
           lambda: text(field) == chr(ord('０') + PAUSE))
drive.xdotool('key', 'Return')
confirmation = f'画面チェンジ時の待ち秒数は {PAUSE}秒に変更されました。'
box = drive.poll('the confirmation of the new pause length',
                 lambda: next((w for w in drive.app if w is not None and w.getRoleName() in ('dialog', 'alert')
                               and confirmation in (w.description or '')), None))
drive.shot('pause-set')
drive.xdotool('key', 'Return')
drive.poll('the confirmation closed', lambda: confirmation not in ''.join(
    (w.description or '') for w in drive.app if w is not None))
drive.focus_window(QUIZ_TITLE)
drive.poll('the keyboard focus back in Text2', lambda: drive.focused(text2))
wait_composing(text2)

# NORMAL with the pause running: a wrong answer starts it; the right answer
# composed during it commits without a judgement, and the Return after that
# judges it ("TRY NEXT QUESTION.", since Text1 no longer asks), all before
# the pause ends.
question, kana, romaji = asked()
wrong_kana, wrong_romaji = other_than(question)
compose_and_commit(wrong_romaji, wrong_kana, 'pause-wrong')
mark = judge('pause-wrong')
feedback = drive.wait_event('the wrong-answer feedback', mark, MESSAGE_BOX,
                            'object:text-changed:insert', lambda e: e.data == WRONG_NORMAL)
after_feedback = drive.events.index(feedback) + 1
judged_at = time.monotonic()
points = score()
drive.xdotool('key', 'ctrl+a', 'BackSpace')
drive.poll('Text2 emptied by the user', lambda: text(text2) == '')
# The Enter lock of the wrong answer holds until the pause timer's first tick,
# a second after it; a Return reaching the program before then would do
# nothing anyway.
time.sleep(max(0.0, judged_at + 1.3 - time.monotonic()))
compose_and_commit(romaji, kana, 'pause-right', across_a_tick=True)
mark = judge('pause-right')
drive.wait_event('the judgement of the committed answer during the pause', mark, MESSAGE_BOX,
                 'object:text-changed:insert', lambda e: e.data == TRY_NEXT)
# Had the pause ended first, Text1 would have shown the correct answer between.
shown = [e.data for e in drive.events_since(after_feedback, MESSAGE_BOX, 'object:text-changed:insert')]
drive.check(shown == [TRY_NEXT],
            f'Text1 showed {shown} after the wrong-answer feedback, not only {TRY_NEXT!r}')
drive.check(score() == points, f'a judgement during the pause changed the score to {score()}')

drive.click(drive.find(quiz, 'push button', '終了 (Exit)'))
drive.wait_exit('a click on 終了')
print(f'e2e_inputmethod ({INPUT_METHOD}): passed')
