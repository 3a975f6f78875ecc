// The load step of the drill window: the message table, what every load sets
// afresh, what a load with a chosen file adds, what it leaves alone, the
// records it is handed, and the option buttons. A refused file never reaches
// it: the hand-over refuses it (tst_handover).

#include "drillfile/questionfile.h"
#include "tests/engine/enginetestsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Drives a drill through a DrillRig and checks what a load leaves in three places: the DrillState,
// the values and calls the rig's view keeps, and the number of random draws. Most tests first put
// the state into a condition a load has to overcome, then call load or loadFile and compare. The
// rig member is shared by the tests but rebuilt by init, so no test depends on another having run.
// Only handedRecordsNeedNoFile builds rigs of its own, because it compares two drills side by
// side.
class TestLoadStep : public QObject {
    Q_OBJECT

private slots:
    void init();

    void withoutFileHandsOverToSelection();
    void messageTable_data();
    void messageTable();
    void startsDrillOnChosenFile();
    void resetsAndKeeps();
    void modeFromSelectedOption_data();
    void modeFromSelectedOption();
    void reopenStartsAgainAtQ1();
    void secondFileLeavesNothingOfFirst();
    void optionClick_data();
    void optionClick();
    void handedRecordsNeedNoFile_data();
    void handedRecordsNeedNoFile();

private:
    std::unique_ptr<DrillRig> rig;
};

// Qt Test calls this before every test function and again before every data row, so each row
// starts on a new rig with its own folder. If the folder check fails here, the test that would
// follow is not run.
void TestLoadStep::init()
{
    rig = std::make_unique<DrillRig>();
    QVERIFY(rig->folder.isValid());
}

void TestLoadStep::withoutFileHandsOverToSelection()
{
    // The values are set away from 0 and Unlock so that the checks after the load prove a reset
    // and not just untouched defaults.
    rig->edit([](DrillState &s) {
        s.ElapsedSec = 12;
        s.WaitSec = 4;
        s.KeyLock = LockState::Lock;
    });

    QCOMPARE(rig->load(), LoadOutcome::NoFileChosen);

    // 101 entries means indexes 0 to 100, which is why messageTable_data ends with a row for entry
    // 100.
    QCOMPARE(rig->state().MsgTable.size(), 101);
    QCOMPARE(rig->state().MsgTable.at(Msg::Right), expected::Right);
    QCOMPARE(rig->state().ElapsedSec, 0);
    QCOMPARE(rig->state().WaitSec, 0);
    QCOMPARE(rig->state().KeyLock, LockState::Unlock);
    QCOMPARE(rig->state().Mode, DrillMode::Normal);
    QCOMPARE(rig->state().FileChosen, FileChoice::NoValue);
    QVERIFY(rig->state().DrillFileName.isEmpty());
    // Nothing of a drill is set up or shown.
    QCOMPARE(rig->state().TotalQ, 0);
    // A draw would mean that a question was picked, so zero draws shows the load stopped before
    // presenting anything.
    QCOMPARE(rig->random.Draws, 0);
    QVERIFY(rig->view.Message.isEmpty());
    QVERIFY(rig->view.ShownScore.isEmpty());
    QCOMPARE(rig->view.Progress, ShownProgress());
    QCOMPARE(rig->view.LoadedCount, -1);
    QCOMPARE(rig->view.AskedCounterWrites, 0);
}

void TestLoadStep::messageTable_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    // The text column comes from shared constants, so the length is written out here as a second,
    // independent check. It catches a blank lost or gained at either end of a message, such as the
    // two blanks the row names for 26 and 27 mention.
    QTest::addColumn<int>("length");

    QTest::addRow("21_right") << 21 << expected::Right << 20;
    QTest::addRow("22_wrong_try_again") << 22 << expected::WrongTryAgain << 32;
    QTest::addRow("23_wrong_show_answer") << 23 << expected::WrongShowAnswer << 50;
    QTest::addRow("24_try_next") << 24 << expected::TryNext << 18;
    QTest::addRow("25_summary") << 25 << expected::AllTried << 53;
    QTest::addRow("26_you_got_two_blanks_after") << 26 << expected::YouGot << 9;
    QTest::addRow("27_two_blanks_before") << 27 << expected::ExtraPointsAsBonus << 25;
    // Entries the drill never shows hold nothing, stale or new.
    QTest::addRow("0_empty") << 0 << QString() << 0;
    QTest::addRow("28_empty") << 28 << QString() << 0;
    QTest::addRow("31_empty") << 31 << QString() << 0;
    QTest::addRow("100_empty") << 100 << QString() << 0;
}

void TestLoadStep::messageTable()
{
    QFETCH(int, entry);
    QFETCH(QString, text);
    QFETCH(int, length);

    // Five stale entries are both wrong in content and too few. A load that only filled in the
    // messages would leave "stale" in entry 0, and one that did not resize the table would have no
    // entry 21 or 100. No file is chosen here, so the table must be set even when no drill starts.
    rig->edit([](DrillState &s) { s.MsgTable = QStringList(5, QStringLiteral("stale")); });
    rig->load();

    QCOMPARE(rig->state().MsgTable.at(entry), text);
    QCOMPARE(rig->state().MsgTable.at(entry).size(), length);
}

void TestLoadStep::startsDrillOnChosenFile()
{
    rig->view.Recording = true;
    rig->view.Answer = QStringLiteral("left over");
    // Fixes the one draw of this load to question 2 of 3, which is why CurQ is 2 and the message
    // below shows "cat".
    rig->random.Values = {DrillRig::pick(2, 3)};

    QCOMPARE(
        rig->loadFile(QStringLiteral("words.txt"), {{"dog", "inu"}, {"cat", "neko"}, {" bird ", "tori "}}),
        LoadOutcome::DrillStarted);

    const DrillState &s = rig->state();
    QCOMPARE(s.TotalQ, 3);
    // Questions count from 1 and slot 0 is an empty filler, so three records give four entries.
    // The blanks around " bird " and after "tori " must come through untrimmed.
    QCOMPARE(s.Questions.toStringList(), QStringList({"", "dog", "cat", " bird "}));
    QCOMPARE(s.Answers.toStringList(), QStringList({"", "inu", "neko", "tori "}));
    QCOMPARE(s.Pass.QState, std::vector<QuestionMark>({QuestionMark::NoValue, QuestionMark::Open,
                                                       QuestionMark::Open, QuestionMark::Open}));
    QCOMPARE(s.Score, 0);
    QCOMPARE(s.Pass.DoneCount, 0);
    QCOMPARE(s.AskCount, 1);
    QCOMPARE(s.CurQ, 2);
    QCOMPARE(rig->random.Draws, 1);

    QCOMPARE(rig->view.ShownScore, QStringLiteral("0"));
    QCOMPARE(rig->view.Message, expected::questionForm("cat", 2));
    QCOMPARE(rig->view.AskedCounter, expected::askedCounter(1));
    QVERIFY(rig->view.Answer.isEmpty());
    QCOMPARE(rig->view.Progress, (ShownProgress{0, 3}));
    QCOMPARE(rig->view.PauseTimer, 0);
    QCOMPARE(rig->view.Clock, 0);
    QCOMPARE(rig->view.AskedCounterWrites, 1);

    // The loader's own count comes first and the presentation writes over it.
    QList<QPair<qint64, int>> progress;
    for (const ViewCall &call : rig->view.Log) {
        if (call.kind == ViewCall::Progress)
            progress.append({call.number, call.total});
    }
    // The view's Progress holds just the last value, 0 of 3, so the earlier call with -1 can be
    // seen only in the log. The order of the pairs matters: swapped, the count of -1 would stay on
    // screen.
    QCOMPARE(progress, (QList<QPair<qint64, int>>{{-1, 3}, {0, 3}}));
}

void TestLoadStep::resetsAndKeeps()
{
    QCOMPARE(rig->loadFile(QStringLiteral("a.txt"), numberedRecords(4)), LoadOutcome::DrillStarted);
    // Every field gets a value that differs from what a fresh load gives, so the checks below can
    // tell the fields that are reset from those that are kept, such as EndBonus and WaitTicks.
    rig->edit([](DrillState &s) {
        s.Score = 77;
        s.Pass.DoneCount = 2;
        s.Pass.QState[3] = QuestionMark::Done;
        s.Pass.QState[1] = QuestionMark::Done;
        s.AskCount = 9;
        s.Pass.Presentations = 7;
        s.ElapsedSec = 40;
        s.WaitSec = 6;
        s.WaitTicks = 5;
        s.KeyLock = LockState::Lock;
        s.Mode = DrillMode::SpeedyCheck;
        s.Verdict = Judgement::AskAgain;
        s.EndBonus = 42;
    });

    // prepareReopen is deliberately not called, and that is why the verdict set above is still
    // there after the load. The load names no file either, so it relies on the earlier choice of
    // a.txt being kept.
    rig->reopenWindow();
    QCOMPARE(rig->load(), LoadOutcome::DrillStarted);

    const DrillState &s = rig->state();

    QCOMPARE(s.ElapsedSec, 0);
    QCOMPARE(s.WaitSec, 0);
    QCOMPARE(s.KeyLock, LockState::Unlock);
    QCOMPARE(s.Mode, DrillMode::Normal);
    QCOMPARE(s.Score, 0);
    QCOMPARE(s.Pass.DoneCount, 0);
    QCOMPARE(s.Pass.QState,
             std::vector<QuestionMark>({QuestionMark::NoValue, QuestionMark::Open, QuestionMark::Open,
                                        QuestionMark::Open, QuestionMark::Open}));
    // Verdict stays as it was: AskAgain does not raise the counter, so it reads Q.1.
    QCOMPARE(s.Verdict, Judgement::AskAgain);
    QCOMPARE(s.AskCount, 1);
    QCOMPARE(rig->view.AskedCounter, expected::askedCounter(1));
    QCOMPARE(s.EndBonus, 42);
    QCOMPARE(s.WaitTicks, 5);
    QCOMPARE(s.DrillFileName, QStringLiteral("a.txt"));
    QCOMPARE(s.FileChosen, FileChoice::Chosen);
    // The pass bookkeeping starts afresh with the file.
    QCOMPARE(rig->view.Progress, (ShownProgress{0, 4}));
    // Goes from 7 to 1 and not to 0, because the load itself presents the first question and that
    // counts.
    QCOMPARE(s.Pass.Presentations, 1);
}

namespace {

// The mode before, the mode the window passes on, and the mode after: the
// load step and a click on an option button take it the same way.
void addModeRows()
{
    QTest::addColumn<DrillMode>("from");
    QTest::addColumn<DrillMode>("chosen");
    QTest::addColumn<DrillMode>("mode");

    // In the first three rows the mode before differs from the mode after, so a choice that is
    // ignored fails the row.
    QTest::addRow("normal") << DrillMode::SpeedyCheck << DrillMode::Normal << DrillMode::Normal;
    QTest::addRow("try_again") << DrillMode::Normal << DrillMode::TryAgain << DrillMode::TryAgain;
    QTest::addRow("speedy_check") << DrillMode::Normal << DrillMode::SpeedyCheck << DrillMode::SpeedyCheck;
    // Starts from TryAgain and not Normal, so falling back to Normal when no option is selected
    // would be noticed.
    QTest::addRow("none_keeps_mode") << DrillMode::TryAgain << DrillMode::NoValue << DrillMode::TryAgain;
}

} // namespace

void TestLoadStep::modeFromSelectedOption_data()
{
    addModeRows();
}

void TestLoadStep::modeFromSelectedOption()
{
    QFETCH(DrillMode, from);
    QFETCH(DrillMode, chosen);
    QFETCH(DrillMode, mode);

    rig->edit([from](DrillState &s) { s.Mode = from; });
    rig->view.SelectedMode = chosen;
    // No file is chosen in this test, so the selected mode has to be taken over even when the load
    // ends without a drill.
    rig->load();
    QCOMPARE(rig->state().Mode, mode);
}

void TestLoadStep::reopenStartsAgainAtQ1()
{
    QCOMPARE(rig->loadFile(QStringLiteral("a.txt"), numberedRecords(3)), LoadOutcome::DrillStarted);
    rig->answerRightly();
    rig->drill->pauseTick();
    QCOMPARE(rig->view.AskedCounter, expected::askedCounter(2));
    QCOMPARE(rig->state().Verdict, Judgement::MoveOn);
    rig->view.Answer = QStringLiteral("x");
    rig->drill->enterPressed(); // locked until a tick that never comes
    QCOMPARE(rig->state().KeyLock, LockState::Lock);

    // Comes before the load because a load leaves Verdict alone, as resetsAndKeeps shows. Without
    // this step the MoveOn from the answered question would still be set when the first question
    // is presented.
    rig->drill->prepareReopen();
    QCOMPARE(rig->state().Verdict, Judgement::NoValue);
    QCOMPARE(rig->state().KeyLock, LockState::Unlock);

    rig->reopenWindow();
    QCOMPARE(rig->load(), LoadOutcome::DrillStarted);
    QCOMPARE(rig->view.AskedCounter, expected::askedCounter(1));
    QCOMPARE(rig->state().Score, 0);
    QCOMPARE(rig->state().Pass.DoneCount, 0);
    QCOMPARE(rig->view.ShownScore, QStringLiteral("0"));
}

void TestLoadStep::secondFileLeavesNothingOfFirst()
{
    QCOMPARE(rig->loadFile(QStringLiteral("a.txt"), numberedRecords(5)), LoadOutcome::DrillStarted);
    // A copy, not a reference, so it still holds the lists of the first load after the rig has
    // loaded again. Loading the same file twice must give equal lists; appending to the old ones
    // would give longer ones.
    const DrillState first = rig->state();
    rig->reopenWindow();
    QCOMPARE(rig->load(), LoadOutcome::DrillStarted);
    QCOMPARE(rig->state().Questions.toStringList(), first.Questions.toStringList());
    QCOMPARE(rig->state().Answers.toStringList(), first.Answers.toStringList());

    rig->reopenWindow();
    QCOMPARE(rig->loadFile(QStringLiteral("b.txt"), {{"sun", "taiyou"}, {"moon", "tsuki"}}),
             LoadOutcome::DrillStarted);
    QCOMPARE(rig->state().TotalQ, 2);
    QCOMPARE(rig->state().Questions.toStringList(), QStringList({"", "sun", "moon"}));
    QCOMPARE(rig->state().Answers.toStringList(), QStringList({"", "taiyou", "tsuki"}));
    // Two questions and the filler slot 0 make 3; marks left from the five questions of a.txt
    // would make 6.
    QCOMPARE(rig->state().Pass.QState.size(), std::size_t(3));
    // The draw is not fixed here, so only the range can be checked.
    QVERIFY(rig->state().CurQ >= 1 && rig->state().CurQ <= 2);
}

void TestLoadStep::handedRecordsNeedNoFile_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::addRow("three_records") << questionFileBytes(numberedRecords(3));
    QTest::addRow("japanese") << questionFileBytes({{"犬", "いぬ"}, {"猫", "ねこ"}});
}

void TestLoadStep::handedRecordsNeedNoFile()
{
    QFETCH(QByteArray, bytes);
    const QByteArray name = "f.txt";

    // Both drills are handed the records of the same file; for one of them
    // the file is gone by then, which the load step must never notice.
    DrillRig present, gone;
    for (DrillRig *each : {&present, &gone}) {
        each->edit([](DrillState &s) {
            s.ElapsedSec = 9;
            s.WaitSec = 3;
            s.KeyLock = LockState::Lock;
        });
        each->drill->chooseFile(name);
        each->view.Recording = true;
        // Both drills get the same draw, otherwise CurQ and the logged question text could differ
        // for reasons that have nothing to do with the file.
        each->random.Values = {DrillRig::pick(2, 3)};
        QVERIFY(writeQuestionFile(each->folder.path(), QString::fromLatin1(name), bytes));
    }
    const auto records = [name](const DrillRig &of) {
        return drillfile::loadQuestionFile(QFile::encodeName(of.folder.path()), name).records;
    };
    QCOMPARE(present.drill->load(DrillMode::Normal, records(present)), LoadOutcome::DrillStarted);
    // The order is essential: read the records while the file exists, remove the file, then load.
    // The records are moved into the load, so handed must not be used afterwards.
    drillfile::Records handed = records(gone);
    QVERIFY(QFile::remove(QDir(gone.folder.path()).filePath(QString::fromLatin1(name))));
    QCOMPARE(gone.drill->load(DrillMode::Normal, std::move(handed)), LoadOutcome::DrillStarted);

    const DrillState &a = present.state();
    const DrillState &b = gone.state();
    QCOMPARE(b.TotalQ, a.TotalQ);
    QCOMPARE(b.Questions.toStringList(), a.Questions.toStringList());
    QCOMPARE(b.Answers.toStringList(), a.Answers.toStringList());
    QCOMPARE(b.Pass.QState, a.Pass.QState);
    QCOMPARE(b.Score, a.Score);
    QCOMPARE(b.AskCount, a.AskCount);
    QCOMPARE(b.CurQ, a.CurQ);
    QCOMPARE(b.ElapsedSec, a.ElapsedSec);
    QCOMPARE(b.WaitSec, a.WaitSec);
    QCOMPARE(b.KeyLock, a.KeyLock);
    QCOMPARE(b.Mode, a.Mode);
    QCOMPARE(b.MsgTable, a.MsgTable);
    QCOMPARE(gone.random.Draws, present.random.Draws);
    // With an empty log the loop below would compare nothing and still pass. The size check that
    // follows returns on a mismatch, which keeps the loop from indexing past the end of the
    // shorter log.
    QVERIFY(!present.view.Log.empty());
    QCOMPARE(gone.view.Log.size(), present.view.Log.size());
    for (std::size_t i = 0; i < present.view.Log.size(); ++i) {
        QCOMPARE(gone.view.Log[i].kind, present.view.Log[i].kind);
        QCOMPARE(gone.view.Log[i].text, present.view.Log[i].text);
        QCOMPARE(gone.view.Log[i].number, present.view.Log[i].number);
    }
}

void TestLoadStep::optionClick_data()
{
    addModeRows();
}

void TestLoadStep::optionClick()
{
    QFETCH(DrillMode, from);
    QFETCH(DrillMode, chosen);
    QFETCH(DrillMode, mode);

    QCOMPARE(rig->loadFile(QStringLiteral("a.txt"), numberedRecords(3)), LoadOutcome::DrillStarted);
    rig->edit([from](DrillState &s) { s.Mode = from; });
    // Switched on after the load so that the log holds only what chooseMode causes. An empty log
    // then proves that a click on an option redraws nothing.
    rig->view.Recording = true;
    const DrillState before = rig->state();

    rig->drill->chooseMode(chosen);

    QCOMPARE(rig->state().Mode, mode);
    QVERIFY(rig->view.Log.empty());
    QCOMPARE(rig->state().Verdict, before.Verdict);
    QCOMPARE(rig->state().KeyLock, before.KeyLock);
    QCOMPARE(rig->state().Score, before.Score);
}

// Runs the tests on a QCoreApplication, without a GUI. The .moc include after it is needed because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLoadStep)
#include "tst_loadstep.moc"
