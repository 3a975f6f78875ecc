// Drilling in MAINFORM: answers typed and judged by Enter or OK, held keys, F3 in SPEEDY CHECK, the pause and
// where the focus stays.

#include "tests/ui/main/mainformfixture.h"

using namespace mainformtest;

// Plays the drill through the real widgets: an answer is typed into Text2, Enter or Command3 has
// it judged, the message area and score change at once, and Timer1 then ends the pause and brings
// the next question or the correct answer. Random draws are scripted through m_random, which has
// to be filled before the judging that uses them. Tests wait for the real timer by polling, with
// five seconds as the limit. The lock on Enter, kept in the drill's state, and the recognition of
// held keys are tested apart, since each blocks a different kind of repeated key.
class tst_MainFormDrilling : public MainFormFixture {
    Q_OBJECT

private slots:
    void textBoxes();
    void rightAnswerThenNextQuestion();
    void enterKeysJudge_data();
    void enterKeysJudge();
    void editedMessageAreaIsWhatTheDrillReads();
    void editUndoneGivesTheQuestionBack();
    void questionWithNoBreakSpaceScores();
    void enterLockedUntilTick();
    void heldEnterJudgesOnce_data();
    void heldEnterJudgesOnce();
    void heldF3MarksNothing_data();
    void heldF3MarksNothing();
    void otherKeysOnlyEdit();
    void wrongAnswerByCommand3();
    void shownAnswerTypedOverKeptOne_data();
    void shownAnswerTypedOverKeptOne();
    void answerEditedDuringPauseStaysUnselected();
    void command3JudgesWhileLocked();
    void speedyF3BringsQuestionBack();
    void pauseLengthTakesEffect();
    void returnPressesNoButton();
    void clickLeavesFocusInAnswerBox_data();
    void clickLeavesFocusInAnswerBox();
};

void tst_MainFormDrilling::textBoxes()
{
    QPlainTextEdit *message = text1();
    QCOMPARE(message->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(message->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(message->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!message->isReadOnly());
    QVERIFY(!text2()->isReadOnly());

    // A long text wraps inside the box instead of running off to the right.
    const QString longText = QString(QStringLiteral("question ")).repeated(40);
    // One paragraph with no line breaks, so a second line can come only from wrapping.
    message->setPlainText(longText);
    // The layout of a QPlainTextEdit gives its height in lines, not pixels, so more than 1 means
    // more than one line.
    QVERIFY(message->document()->documentLayout()->documentSize().height() > 1);
    QVERIFY(message->document()->firstBlock().layout()->lineCount() > 1);
}

void tst_MainFormDrilling::rightAnswerThenNextQuestion()
{
    QCOMPARE(text1()->toPlainText(), QuestionForm1);
    // Draws are used in order: judging takes 0.5 for the extra points, and the end of the pause
    // takes 0.0 for the first question left in the pool, which is question 2 once question 1 is
    // done.
    m_random.Values = {0.5, 0.0}; // 4 extra points, then question 2 from the pool
    typeInto(text2(), Answer1);
    QCOMPARE(text2()->text(), Answer1);

    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::rightFeedback(4));
    // One point for the right answer and the 4 extra make 5.
    QCOMPARE(label("Label3")->text(), QStringLiteral("5"));
    QVERIFY(timer("Timer1")->isActive());
    QVERIFY(timer("Timer2")->isActive());

    // The real pause timer ticks and the drill moves on.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    QCOMPARE(label("Label1")->text(), expected::askedCounter(2));
    QCOMPARE(label("Label7")->text(), expected::progress(1, 3, "33.33"));
    QVERIFY(text2()->text().isEmpty());
    QVERIFY(!timer("Timer1")->isActive());
    // The clock on Timer2 goes on after the pause timer has stopped.
    QTRY_COMPARE_WITH_TIMEOUT(label("Label4")->text(), QStringLiteral("1"), 5000);
}

void tst_MainFormDrilling::enterLockedUntilTick()
{
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    const QString feedback = text1()->toPlainText();
    QVERIFY(feedback.startsWith(expected::Right));

    // Pressed again before the tick, Enter judges nothing.
    QTest::keyClick(text2(), Qt::Key_Return);
    // A second judging would have replaced this text with TryNext, as Command3 does in
    // command3JudgesWhileLocked.
    QCOMPARE(text1()->toPlainText(), feedback);
    QCOMPARE(label("Label3")->text(), QStringLiteral("5"));

    // After the tick it judges again: the new question with an empty answer.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
}

void tst_MainFormDrilling::heldEnterJudgesOnce_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<ServerTime>("serverTime");
    // Three keys with both ServerTime values make six rows, so a held key has to be recognised
    // with the time stamp and without it.
    for (const auto &[time, how] : {std::pair(ServerTime::Kept, "with server time"),
                                    std::pair(ServerTime::Lost, "without server time")}) {
        QTest::addRow("Return %s", how) << Qt::Key_Return << Qt::KeyboardModifiers() << time;
        QTest::addRow("keypad Enter %s", how)
            << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << time;
        QTest::addRow("Shift+Return %s", how)
            << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << time;
    }
}

void tst_MainFormDrilling::heldEnterJudgesOnce()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(ServerTime, serverTime);
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);

    HeldKey held(text2(), key, modifiers, serverTime);
    held.press();
    QVERIFY(text1()->toPlainText().startsWith(expected::Right));
    // These repeats fall into the locked pause, where the lock alone would stop them.
    held.repeats(4);
    // Still held when the pause ends: the next question is not judged unseen.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    // The lock is gone by now, so these repeats are held back only by being recognised as the same
    // press. If one were judged, the empty answer would count as wrong and replace the question.
    held.repeats(6);
    QCOMPARE(text1()->toPlainText(), QuestionForm2);
    QVERIFY(!timer("Timer1")->isActive());
    QCOMPARE(label("Label3")->text(), QStringLiteral("5"));
    QCOMPARE(label("Label1")->text(), expected::askedCounter(2));
    // Letting go ends the hold. Without it the next press could pass for one more repeat.
    held.release();

    // A fresh press judges as ever.
    held.press();
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
}

void tst_MainFormDrilling::heldF3MarksNothing_data()
{
    QTest::addColumn<ServerTime>("serverTime");
    QTest::addRow("with server time") << ServerTime::Kept;
    QTest::addRow("without server time") << ServerTime::Lost;
}

void tst_MainFormDrilling::heldF3MarksNothing()
{
    QFETCH(ServerTime, serverTime);
    QTest::mouseClick(control<QRadioButton>("Option3"), Qt::LeftButton);
    // In this mode Enter does not judge what was typed but puts the answer into the box and starts
    // the pause, during which F3 may mark the question.
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text2()->text(), Answer1);

    // An F3 held since before the Enter repeats into the locked second.
    HeldKey held(text2(), Qt::Key_F3, {}, serverTime);
    // Repeats with no press before them stand for an F3 that went down before the Enter.
    held.repeats(2);
    QCOMPARE(text1()->toPlainText(), QuestionForm1);
    // The verdict is unchanged too: a mark set without its note would show up here.
    QCOMPARE(state().Verdict, Judgement::MoveOn);
    held.release();
    // A new press after the release does mark, so it was the holding that was ignored and not the
    // key.
    held.press();
    QCOMPARE(text1()->toPlainText(), QuestionForm1 + expected::RepetitionNote);
}

void tst_MainFormDrilling::enterKeysJudge_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::addRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::addRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::addRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
}

void tst_MainFormDrilling::enterKeysJudge()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // The first value gives the 4 extra points expected below; the second is there for the next
    // question, should the pause end within the test.
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(text1()->toPlainText(), expected::rightFeedback(4));
    // A right answer locks Enter until the pause is over.
    QCOMPARE(state().KeyLock, LockState::Lock);
}

void tst_MainFormDrilling::editedMessageAreaIsWhatTheDrillReads()
{
    // Typed into the message area, the question no longer shows as asked, so
    // a right answer moves on without points.
    QTest::mouseClick(text1()->viewport(), Qt::LeftButton);
    // The click may put the cursor anywhere in the text; End makes sure that the x lands behind
    // the question.
    QTest::keyClick(text1(), Qt::Key_End);
    typeInto(text1(), QStringLiteral("x"));
    QCOMPARE(text1()->toPlainText(), QuestionForm1 + QStringLiteral("x"));

    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    // The answer was right, but the text read back from the message area no longer equals the
    // question, so the verdict is TryNext and the score stays at 0.
    QCOMPARE(text1()->toPlainText(), expected::TryNext);
    QCOMPARE(label("Label3")->text(), QStringLiteral("0"));

    // Set again by the drill, the text is the drill's own until edited anew.
    QTRY_COMPARE_WITH_TIMEOUT(label("Label7")->text(), expected::progress(0, 3, "0.00"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm1, 5000);
    // Scripted only now, because the first judging and the question after it have already made
    // their draws.
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    QVERIFY(text1()->toPlainText().startsWith(expected::Right));
}

void tst_MainFormDrilling::questionWithNoBreakSpaceScores()
{
    // A no-break space in the question survives the round trip through the
    // message area, so the question still counts as shown unchanged.
    m_random.Values = {0.0, 0.5};
    // Replaces the fixture's window in the middle of a test. loadForm destroys the old window
    // before the drill it was built on, so the drill outlives it here as well. The load uses up
    // the 0.0, which leaves 0.5 for the points.
    m_form = loadForm("nbsp.txt");
    QVERIFY(m_form);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    typeInto(text2(), QStringLiteral("x"));
    QTest::keyClick(text2(), Qt::Key_Return);
    // Extra points are given only while the question counts as shown unchanged. Had the no-break
    // space been lost on the way, this would read TryNext.
    QCOMPARE(text1()->toPlainText(), expected::rightFeedback(4));
    QCOMPARE(label("Label3")->text(), QStringLiteral("5"));
}

void tst_MainFormDrilling::editUndoneGivesTheQuestionBack()
{
    // An edit of the message area undone leaves the question exactly as
    // presented, no-break space and all, though the box gives it back folded.
    m_random.Values = {0.0, 0.5};
    // As above, loading takes the first value and judging the second.
    m_form = loadForm("nbsp.txt");
    QVERIFY(m_form);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Taken from the box and not from the file, because toPlainText returns a no-break space as an
    // ordinary one.
    const QString presented = text1()->toPlainText();

    QTest::mouseClick(text1()->viewport(), Qt::LeftButton);
    QTest::keyClick(text1(), Qt::Key_End);
    typeInto(text1(), QStringLiteral("x"));
    QTest::keyClick(text1(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text1()->toPlainText(), presented);
    // Equal text cannot prove that the original is back, since the box hides the difference
    // between the two spaces. The document's modified flag can, and undoing the edit must clear
    // it.
    QVERIFY(!text1()->document()->isModified());

    typeInto(text2(), QStringLiteral("x"));
    QTest::keyClick(text2(), Qt::Key_Return);
    // Full points show that the drill compared the question as presented and not the folded text
    // of the box.
    QCOMPARE(text1()->toPlainText(), expected::rightFeedback(4));
    QCOMPARE(label("Label3")->text(), QStringLiteral("5"));
}

void tst_MainFormDrilling::otherKeysOnlyEdit()
{
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F2, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Up})
        QTest::keyClick(text2(), key);
    // Of these five keys Space alone leaves a character; the others neither edit nor judge.
    QCOMPARE(text2()->text(), QStringLiteral(" "));
    QCOMPARE(text1()->toPlainText(), QuestionForm1);
    QVERIFY(!timer("Timer1")->isActive());
    // The single space is judged as an answer, and a wrong one.
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);

    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), Answer1, 5000);
    // F3 outside SPEEDY does nothing; the line edit still edits.
    QTest::keyClick(text2(), Qt::Key_Return);
    QTest::keyClick(text2(), Qt::Key_F3);
    // The note is trimmed so that it would be found whatever white space surrounds it.
    QVERIFY(!text1()->toPlainText().contains(expected::RepetitionNote.trimmed()));
    typeInto(text2(), QStringLiteral("ab"));
    QTest::keyClick(text2(), Qt::Key_Backspace);
    // Only the last character is compared, since the text kept from before may still stand in
    // front of it.
    QCOMPARE(text2()->text().right(1), QStringLiteral("a"));
}

void tst_MainFormDrilling::wrongAnswerByCommand3()
{
    typeInto(text2(), QStringLiteral("cat"));
    QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
    // Unlike a right answer, a wrong one leaves Enter unlocked although the pause is running.
    QCOMPARE(state().KeyLock, LockState::Unlock);
    QVERIFY(timer("Timer1")->isActive());

    // After the pause the correct answer shows; the typed text stays.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), Answer1, 5000);
    QCOMPARE(text2()->text(), QStringLiteral("cat"));
    QCOMPARE(label("Label3")->text(), QStringLiteral("0"));
}

void tst_MainFormDrilling::shownAnswerTypedOverKeptOne_data()
{
    // Three of the four combinations run: the way of judging and the way of typing are each varied
    // once from the first row.
    QTest::addColumn<bool>("byCommand3");
    QTest::addColumn<bool>("throughInputMethod");
    QTest::addRow("enter_then_keys") << false << false;
    QTest::addRow("command3_then_keys") << true << false;
    QTest::addRow("enter_then_input_method") << false << true;
}

void tst_MainFormDrilling::shownAnswerTypedOverKeptOne()
{
    QFETCH(bool, byCommand3);
    QFETCH(bool, throughInputMethod);
    const QString wrong = QStringLiteral("ねこ");
    typeInto(text2(), wrong);
    if (byCommand3)
        QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
    else
        QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
    // The selection belongs to the moment when the correct answer appears. Made earlier, it would
    // let a key pressed during the pause wipe out the typed text.
    QVERIFY(!text2()->hasSelectedText());

    // The correct answer shown, the kept one is all selected, as it was.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), Answer1, 5000);
    QCOMPARE(text2()->text(), wrong);
    QCOMPARE(text2()->selectedText(), wrong);
    QVERIFY(text2()->hasFocus());

    // Typed straight away, the shown answer takes its place.
    if (throughInputMethod) {
        // An input method first sends a preedit text, which is not yet part of the answer, and
        // then the commit. The kept answer must give way to both, leaving the committed text alone
        // in the box.
        QInputMethodEvent composing(QStringLiteral("りん"), {});
        QApplication::sendEvent(text2(), &composing);
        QInputMethodEvent committed;
        committed.setCommitString(Answer1);
        QApplication::sendEvent(text2(), &committed);
    } else {
        typeInto(text2(), Answer1);
    }
    QCOMPARE(text2()->text(), Answer1);
    // One value is enough, because an answer that had to be shown first earns no extra points and
    // the next question is the one draw left.
    m_random.Values = {0.5}; // question 2 of the three still open
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::TryNext);
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    QCOMPARE(label("Label3")->text(), QStringLiteral("0"));
}

void tst_MainFormDrilling::answerEditedDuringPauseStaysUnselected()
{
    // A pause of two ticks, time enough to mend a slip before the answer shows.
    m_drill->changeWaitSec(QString::number(2));
    typeInto(text2(), QStringLiteral("ringo"));
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
    // Backspace turns "ringo" into "ring", and the u makes it "ringu" while the pause is still
    // running.
    QTest::keyClick(text2(), Qt::Key_Backspace);
    typeInto(text2(), QStringLiteral("u"));

    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), Answer1, 5000);
    QCOMPARE(text2()->text(), QStringLiteral("ringu"));
    QVERIFY(!text2()->hasSelectedText());
    // Typing on shows why this matters: with the text selected, the x would replace "ringu"
    // instead of following it.
    typeInto(text2(), QStringLiteral("x"));
    QCOMPARE(text2()->text(), QStringLiteral("ringux"));
}

void tst_MainFormDrilling::command3JudgesWhileLocked()
{
    m_random.Values = {0.0, 0.0}; // no extra points
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(state().KeyLock, LockState::Lock);
    // With 0.0 drawn there are no extra points, so the score is the single point for the right
    // answer.
    QCOMPARE(label("Label3")->text(), QStringLiteral("1"));

    QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
    // The lock holds back Enter but not the button. The message area now shows the feedback and
    // not the question, so this second judging gives TryNext, and the point already won is neither
    // doubled nor taken away.
    QCOMPARE(text1()->toPlainText(), expected::TryNext);
    QCOMPARE(state().KeyLock, LockState::Lock);
    QCOMPARE(label("Label3")->text(), QStringLiteral("1"));
    // The draw of 0.0 takes the first question in the pool. Getting question 2 shows that question
    // 1 stays done in spite of the second verdict.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
}

void tst_MainFormDrilling::speedyF3BringsQuestionBack()
{
    QTest::mouseClick(control<QRadioButton>("Option3"), Qt::LeftButton);
    QVERIFY(control<QRadioButton>("Option3")->isChecked());
    QVERIFY(!control<QRadioButton>("Option1")->isChecked());
    QCOMPARE(state().Mode, DrillMode::SpeedyCheck);

    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text2()->text(), Answer1); // the answer revealed
    QCOMPARE(text1()->toPlainText(), QuestionForm1);

    // Only F3 marks; the keys beside it and the rest only edit.
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_F4, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_A})
        QTest::keyClick(text2(), key);
    // The keys go to Text2 directly, so the Tab among them, which may move the focus, does not
    // keep the A from reaching the box.
    QCOMPARE(text1()->toPlainText(), QuestionForm1);

    const QString note = expected::RepetitionNote;
    QTest::keyClick(text2(), Qt::Key_F3);
    QCOMPARE(text1()->toPlainText(), QuestionForm1 + note);
    QTest::keyClick(text2(), Qt::Key_F3);
    // Marking twice must not add the note twice.
    QCOMPARE(text1()->toPlainText(), QuestionForm1 + note);

    // The question comes again without a point and without raising the counter.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm1, 5000);
    QCOMPARE(label("Label3")->text(), QStringLiteral("0"));
    QCOMPARE(label("Label1")->text(), expected::askedCounter(1));
    QCOMPARE(label("Label7")->text(), expected::progress(0, 3, "0.00"));

    // Without F3 the pause end gives the point.
    QTest::keyClick(text2(), Qt::Key_Return);
    // One point and no extra ones: in this mode the score rises when the pause ends, not when
    // Enter is pressed.
    QTRY_COMPARE_WITH_TIMEOUT(label("Label3")->text(), QStringLiteral("1"), 5000);
    QCOMPARE(label("Label7")->text(), expected::progress(1, 3, "33.33"));

    // Switching back works in the middle of a drill, and the drill's mode follows the buttons at
    // once.
    QTest::mouseClick(control<QRadioButton>("Option2"), Qt::LeftButton);
    QCOMPARE(state().Mode, DrillMode::TryAgain);
    QTest::mouseClick(control<QRadioButton>("Option1"), Qt::LeftButton);
    QCOMPARE(state().Mode, DrillMode::Normal);
}

void tst_MainFormDrilling::pauseLengthTakesEffect()
{
    m_drill->changeWaitSec(QString::number(2));
    m_random.Values = {0.5, 0.0};
    // Made before the judging, so that the first tick of the pause cannot be missed.
    QSignalSpy ticks(timer("Timer1"), &QTimer::timeout);
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    const QString feedback = text1()->toPlainText();

    QVERIFY(ticks.wait(5000));
    // With a length of 2 the first tick changes nothing and leaves the timer running; the second
    // ends the pause. The form has handled the tick by the time wait returns, so the state is read
    // without polling.
    QCOMPARE(text1()->toPlainText(), feedback);
    QVERIFY(timer("Timer1")->isActive());
    QVERIFY(ticks.wait(5000));
    QCOMPARE(text1()->toPlainText(), QuestionForm2);
    QVERIFY(!timer("Timer1")->isActive());
}

void tst_MainFormDrilling::returnPressesNoButton()
{
    QSignalSpy exit(control<QPushButton>("Command2"), &QPushButton::clicked);
    QSignalSpy ok(control<QPushButton>("Command3"), &QPushButton::clicked);
    QSignalSpy end(m_form.get(), &MainForm::endRequested);
    for (const char *name : {"Command2", "Command3"}) {
        // A default or auto-default button could be pressed by Enter from another widget, and
        // Enter would then work Exit or judge twice.
        QVERIFY(!control<QPushButton>(name)->autoDefault());
        QVERIFY(!control<QPushButton>(name)->isDefault());
    }
    QTest::keyClick(text2(), Qt::Key_Return);
    QTest::keyClick(text2(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(exit.count(), 0);
    QCOMPARE(ok.count(), 0);
    QCOMPARE(end.count(), 0);
    // Enter did judge the empty answer, so the zero counts above do not come from keys that never
    // arrived.
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
}

void tst_MainFormDrilling::clickLeavesFocusInAnswerBox_data()
{
    QTest::addColumn<QString>("button");
    // Command2 is among them: its click must leave the window standing, since the test goes on
    // typing into it.
    for (const char *name : {"Command3", "Command2", "Option1", "Option2", "Option3"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

void tst_MainFormDrilling::clickLeavesFocusInAnswerBox()
{
    QFETCH(QString, button);
    QTRY_COMPARE(QApplication::focusWidget(), text2());
    // Looked up by the base class that push buttons and option buttons have in common.
    auto *clicked = m_form->findChild<QAbstractButton *>(button);
    QVERIFY(clicked);
    QSignalSpy clicks(clicked, &QAbstractButton::clicked);

    QTest::mouseClick(clicked, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(QApplication::focusWidget(), text2());
    // Typed into whatever has the focus, as a user's keys would go, and not into Text2 by name.
    typeInto(QApplication::focusWidget(), QStringLiteral("ab"));
    QVERIFY(text2()->text().endsWith(QStringLiteral("ab")));
}

QTEST_MAIN(tst_MainFormDrilling)
#include "tst_mainformdrilling.moc"
