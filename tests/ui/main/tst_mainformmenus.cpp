// MAINFORM's menus and commands: the menu bar by mouse and keyboard, open and end, the frame's close, the
// pause-length box and the about box.

#include "tests/ui/main/mainformfixture.h"

using namespace mainformtest;

// Drives the menus, commands and boxes of the form held in m_form, which the base class supplies
// along with m_drill, state() and the lookup helpers. Commands are checked from outside: a
// QSignalSpy counts what the form emits, and state() shows what the drill made of it. Commands
// that open a box run with a ModalDriver already in place, which answers the box while the
// triggering call is still on the stack. A slot with a partner ending in _data runs once for each
// row of that partner.
class tst_MainFormMenus : public MainFormFixture {
    Q_OBJECT

private slots:
    void menus_data();
    void menus();
    void endAndOpenCommands();
    void menuBarByKeyboard();
    void frameCloseAndStopTimers();
    void pauseLengthCommand_data();
    void pauseLengthCommand();
    void aboutBox();
};

void tst_MainFormMenus::menus_data()
{
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The index counts separators too, so the command after a separator is at 2, not 1. An empty
    // caption marks the row as a separator.
    QTest::addRow("mn_Open") << "mn_file" << 0 << "mn_Open" << expected::OpenItem;
    QTest::addRow("haifn1") << "mn_file" << 1 << "haifn1"
                            << "";
    QTest::addRow("mn_end") << "mn_file" << 2 << "mn_end" << expected::EndItem;
    QTest::addRow("mn_ChengeSec") << "mn_config" << 0 << "mn_ChengeSec" << expected::PauseLengthItem;
    QTest::addRow("haifn2") << "mn_config" << 1 << "haifn2"
                            << "";
    QTest::addRow("mn_copyright") << "mn_config" << 2 << "mn_copyright" << expected::CopyrightItem;
}

void tst_MainFormMenus::menus()
{
    QFETCH(QString, menuName);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, caption);

    const QList<QAction *> bar = m_form->menuBar()->actions();
    // The sizes are checked before at() is used, since at() requires an index inside the list.
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar.at(0)->objectName(), QStringLiteral("mn_file"));
    QCOMPARE(bar.at(0)->text(), expected::FileMenu);
    QCOMPARE(bar.at(1)->objectName(), QStringLiteral("mn_config"));
    QCOMPARE(bar.at(1)->text(), expected::ConfigMenu);

    // A name other than mn_file falls to the second menu, so a new menu would need a case of its
    // own here.
    QAction *menuAction = bar.at(menuName == QLatin1String("mn_file") ? 0 : 1);
    QVERIFY(menuAction->menu());
    const QList<QAction *> items = menuAction->menu()->actions();
    QCOMPARE(items.size(), 3);
    QAction *item = items.at(index);
    QCOMPARE(item->objectName(), name);
    // The caption column does double duty: empty means a separator is expected, and the text must
    // then be empty as well.
    QCOMPARE(item->isSeparator(), caption.isEmpty());
    QCOMPARE(item->text(), caption);
    // No shortcut and no underlined access key to show.
    for (QAction *a : {item, menuAction}) {
        QVERIFY(a->shortcut().isEmpty());
        QVERIFY(!a->text().contains(QLatin1Char('&')));
        QVERIFY(QKeySequence::mnemonic(a->text()).isEmpty());
    }
}

void tst_MainFormMenus::endAndOpenCommands()
{
    // Both spies run through the whole test, so their counts add up: end reaches 1 by the button,
    // 2 by the menu, and must still be 2 after the open command.
    QSignalSpy end(m_form.get(), &MainForm::endRequested);
    QSignalSpy open(m_form.get(), &MainForm::openRequested);

    QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(end.count(), 1);
    action("mn_end")->trigger();
    QCOMPARE(end.count(), 2);
    QCOMPARE(open.count(), 0);

    // The open command does the drill's part before the window goes.
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    // These two values are the starting point the open command must undo. Without them, NoValue
    // and Unlock below could hold without the command having done anything.
    QCOMPARE(state().Verdict, Judgement::MoveOn);
    QCOMPARE(state().KeyLock, LockState::Lock);
    action("mn_Open")->trigger();
    QCOMPARE(open.count(), 1);
    QCOMPARE(state().Verdict, Judgement::NoValue);
    QCOMPARE(state().KeyLock, LockState::Unlock);
    QCOMPARE(end.count(), 2);
}

void tst_MainFormMenus::menuBarByKeyboard()
{
    // Alt on its own (the desktop convention) reaches the menu bar; the
    // arrow keys and Return do the rest, without any access key.
    QTRY_COMPARE(QApplication::focusWidget(), text2());
    QSignalSpy open(m_form.get(), &MainForm::openRequested);
    // The click is a press and a release with no key between, which is what makes it Alt on its
    // own. The menu bar then holds the focus, so the next key goes to the focus widget and not to
    // Text2.
    QTest::keyClick(text2(), Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(m_form->menuBar()->activeAction(), m_form->menuBar()->actions().at(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), text2());

    QTest::keyClick(text2(), Qt::Key_Alt, Qt::AltModifier);
    // Down opens the active menu as a popup with its first entry active, so Return there must run
    // mn_Open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("mn_file"));
    QCOMPARE(menu->activeAction(), action("mn_Open"));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_COMPARE(open.count(), 1);
}

void tst_MainFormMenus::frameCloseAndStopTimers()
{
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    // Both timers must be seen running first, or the checks after stopTimers() would prove
    // nothing.
    QVERIFY(timer("Timer1")->isActive());
    QVERIFY(timer("Timer2")->isActive());
    m_form->stopTimers();
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());

    QSignalSpy closed(m_form.get(), &MainForm::closed);
    QVERIFY(m_form->close());
    QCOMPARE(closed.count(), 1);
}

// The last column is the pause length afterwards. For refused, unreadable or cancelled input it
// equals the initial value.
void tst_MainFormMenus::pauseLengthCommand_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("waitSec");
    QTest::addRow("3") << 0 << "3" << true << changedTo(3) << 3;
    QTest::addRow("2.6 rounds to 3") << 0 << "2.6" << true << changedTo(3) << 3;
    // Starts at 4, so that a change to 0 can be told from no change.
    QTest::addRow("0") << 4 << "0" << true << changedTo(0) << 0;
    // 9.6 becomes 10, which is still accepted, while 12 further down is out of range.
    QTest::addRow("9.6 rounds to 10") << 0 << "9.6" << true << changedTo(10) << 10;
    QTest::addRow("full-width 5") << 0 << "５" << true << changedTo(5) << 5;
    QTest::addRow("12 too big") << 0 << "12" << true << OutOfRange << 0;
    QTest::addRow("-1 negative") << 0 << "-1" << true << OutOfRange << 0;
    QTest::addRow("letters") << 0 << "abc" << true << NotChangedAt0 << 0;
    QTest::addRow("emptied") << 0 << "" << true << NotChangedAt0 << 0;
    QTest::addRow("cancelled") << 0 << "5" << false << NotChangedAt0 << 0;
    // Starts at 7 because a start at 0 could not tell a kept value from one reset to 0.
    QTest::addRow("letters keep 7") << 7 << "x" << true
                                    << expected::shownInBox(expected::pauseLengthNotChanged(7)) << 7;
}

void tst_MainFormMenus::pauseLengthCommand()
{
    QFETCH(int, initial);
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QString, message);
    QFETCH(int, waitSec);
    m_drill->changeWaitSec(QString::number(initial));

    // The step below copies what it sees into this struct and the checks follow once the command
    // has returned. A QCOMPARE inside the lambda would leave just the lambda, not the test.
    struct {
        QString objectName, title, label, offered, selected, inBox;
        QStringList buttons;
        bool modal = false;
    } input;
    SeenMessage shown;
    // The steps are in the order the boxes appear: the input box, then the message about the
    // result. The driver must exist before the trigger, because the command returns after both
    // boxes have been answered.
    ModalDriver script({
        [&](QWidget *widget) {
            auto *dialog = qobject_cast<QInputDialog *>(widget);
            if (!dialog)
                return;
            input.objectName = dialog->objectName();
            input.title = dialog->windowTitle();
            input.label = dialog->labelText();
            input.offered = dialog->textValue();
            input.modal = dialog->isModal();
            if (auto *box = dialog->findChild<QDialogButtonBox *>()) {
                for (QDialogButtonBox::StandardButton which :
                     {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
                    input.buttons << (box->button(which) ? box->button(which)->text() : QString());
                // The button count goes last in the list, so a third button would turn the
                // expected "2" into "3" and fail the comparison.
                input.buttons << QString::number(box->buttons().size());
            }
            auto *edit = dialog->findChild<QLineEdit *>();
            if (!edit)
                return;
            input.selected = edit->selectedText();
            // Typing an empty string would leave the offered number in place. Delete removes it,
            // as it is selected.
            if (typed.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
            else
                typeInto(edit, typed);
            // Read before Return or Cancel closes the box.
            input.inBox = dialog->textValue();
            if (confirm) {
                QTest::keyClick(edit, Qt::Key_Return);
            } else if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
                if (QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel))
                    QTest::mouseClick(cancel, Qt::LeftButton);
            }
        },
        acceptMessage(shown),
    });
    action("mn_ChengeSec")->trigger();

    QCOMPARE(script.stepsRun(), 2);
    QCOMPARE(script.leftOpen(), 0);
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(input.objectName, QStringLiteral("waitSecInput"));
    QVERIFY(input.modal);
    QCOMPARE(input.title, expected::PauseLengthTitle);
    QCOMPARE(input.label, expected::PauseLengthPrompt);
    QCOMPARE(input.buttons, QStringList({expected::OkCaption, expected::CancelCaption, "2"}));
    QCOMPARE(input.offered, QString::number(initial));
    // Offered selected, so typing replaces it.
    QCOMPARE(input.selected, QString::number(initial));
    QCOMPARE(input.inBox, typed);

    QCOMPARE(shown.objectName, QStringLiteral("messageBox"));
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.icon, QMessageBox::NoIcon);
    QCOMPARE(shown.buttonCount, 1);
    QVERIFY(shown.hasOk);
    QCOMPARE(state().WaitSec, waitSec);
}

void tst_MainFormMenus::aboutBox()
{
    SeenMessage shown;
    ModalDriver script({acceptMessage(shown)});
    action("mn_copyright")->trigger();
    QCOMPARE(script.stepsRun(), 1);
    QCOMPARE(script.leftOpen(), 0);
    QCOMPARE(script.unexpected(), 0);
    // Compared line by line, so a missing or additional line break fails too.
    QCOMPARE(shown.text.split(QLatin1Char('\n')), expected::AboutLines);
    QCOMPARE(shown.icon, QMessageBox::NoIcon);
    QCOMPARE(shown.buttonCount, 1);
    QVERIFY(shown.hasOk);
}

QTEST_MAIN(tst_MainFormMenus)
#include "tst_mainformmenus.moc"
