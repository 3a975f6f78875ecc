// MAINFORM built on a real drill over a question file in a temporary folder,
// driven through its widgets by real key, mouse and timer events.

#include "engine/drillstate.h"
#include "engine/randomsource.h"
#include "ui/common/uicommon.h"
#include "ui/main/mainform.h"
#include "ui/main/mainlayout.h"

#include "tests/support/expectedtexts.h"
#include "tests/support/heldkey.h"
#include "tests/support/modaldriver.h"
#include "tests/support/scriptedrandom.h"
#include "tests/support/userinput.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Compares the window with a table of design values, then plays drills through it. The question
// files are written once; each test row gets a new DrillState and form from init, and cleanup
// destroys both. The design table feeds the _data functions, which pass on only a control's name,
// and the test looks the rest up. Drill tests queue draws in m_random, type into Text2 and judge
// with Enter or Command3. They then wait in real time for Timer1 to end the pause, so the draws
// must be queued before the key that uses them.
QList<QWidget *> visibleTopLevels()
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Qt also lists hidden top-level widgets here, such as menus not opened; only one still on
        // the screen counts as left over from a test.
        if (w->isVisible())
            shown.append(w);
    }
    return shown;
}

// Design twips at the logical 96 DPI the offscreen screen reports, whatever
// the device pixel ratio.
int px(int twips)
{
    // An inch has 1440 twips, so a pixel is 15 of them: px(930) is 62 and px(50) is 3. Since 15 is
    // odd, no whole number of twips lands on half a pixel, and the direction of rounding halves
    // never matters.
    return qRound(twips / 15.0);
}

// What a screen reader hears of the drill: a notification each time one
// appears, with its name, what Text1 shows and which widget has the focus
// then. (A platform with accessibility turned on tells a screen reader of
// each appearance; the offscreen one has none to turn on.)
struct Spoken {
    // Kept for its identity only: messagesAreSpoken compares the pointers of neighbouring entries
    // to see that two messages in a row did not share a notification.
    const QObject *notification;
    QString name;
    // Read at the moment of the announcement, not when the test checks it, because Text1 has moved
    // on by then.
    QString text1;
    // The object name of the focused widget, empty while nothing has the focus, as can be when the
    // window first appears.
    QString focus;
};

// Records announcements by watching the Show events of the given widgets. It keeps plain pointers
// to them and to Text1, so it must go before the form does; messagesAreSpoken holds it on the
// stack while m_form lives on. Its QObject base takes the event filters off again when it is
// destroyed.
class NotificationListener final : public QObject {
public:
    NotificationListener(const QList<QWidget *> &notifications, const QPlainTextEdit *text1)
        : m_notifications(notifications), m_text1(text1)
    {
        for (QWidget *notification : notifications)
            notification->installEventFilter(this);
    }
    QList<Spoken> spoken;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A Show event also comes to a widget whose parent window is being shown, which is how the
        // first question can be heard although its text was set while the window was hidden.
        if (m_notifications.contains(watched) && event->type() == QEvent::Show) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(watched);
            // The role is checked as well as the event: a widget shown under any other role is not
            // recorded, so a notification that lost its role makes the later counts fail.
            if (iface && iface->role() == QAccessible::Notification) {
                const QWidget *focus = QApplication::focusWidget();
                spoken.append({watched, iface->text(QAccessible::Name), m_text1->toPlainText(),
                               focus ? focus->objectName() : QString()});
            }
        }
        // The event is only observed; returning true would swallow it and change the very
        // behaviour under test.
        return false;
    }

private:
    QList<QWidget *> m_notifications;
    const QPlainTextEdit *m_text1;
};

// Without a folder: the form gets the folder as a separate argument, while the helper that writes
// the file joins the two itself.
const QString FileName = QStringLiteral("drill.txt");
// The number belongs to the question, not to the count of questions asked: in messagesAreSpoken
// the form for dog with number 2 comes back after question 3.
const QString QuestionForm1 = expected::questionForm(QStringLiteral("apple"), 1);
const QString QuestionForm2 = expected::questionForm(QStringLiteral("dog"), 2);
const QString Answer1 = QStringLiteral("りんご");
const QString NotChangedAt0 = expected::shownInBox(expected::pauseLengthNotChanged(0));
const QString OutOfRange = expected::shownInBox(expected::PauseLengthOutOfRange);

QString changedTo(int seconds)
{
    return expected::shownInBox(expected::pauseLengthChanged(seconds));
}

// Every object of the window as designed. Empty fields are not the
// control's to check: the timers and menu objects have only a name and a kind.
struct Design {
    // Looked up with QLatin1String and given to findChild, so it must equal the widget's object
    // name letter for letter, odd spellings included.
    const char *name = nullptr;
    const char *className = nullptr;
    // What the control shows at the start, before any answer: for the two text boxes their
    // content, for labels and buttons their text.
    QString caption{};
    // Left empty, the row is passed over by the fonts test, and then pointSize and faceKind are
    // not read either.
    QString fontFamily{};
    qreal pointSize = 0;
    // What the resolved face must be.
    QString faceKind{};
    // A default QColor is invalid, which is how the colours test tells rows without a colour of
    // their own, such as the push buttons, from black.
    QColor background{}, foreground{};
    // Width and height in twips where the window does not size it.
    QSize twips{};
    // Its column in the bottom row, left to right; -1 above the row.
    int column = -1;
    // A word its spoken name holds (captions and values included).
    QString says{};
    // In the bottom row, twips: the gap to the column on its left (to the
    // window's edge for the first) and its top below the answer box.
    QPoint inRow{};
};

// Written in full-width letters, and the fonts test compares the family name exactly, so a
// half-width spelling of the same name would not pass.
const QString Mincho = QStringLiteral("ＭＳ Ｐ明朝");
const QString Times = QStringLiteral("Times New Roman");
// A regular expression, searched for anywhere in the name of the face the system really chose. The
// alternatives allow for machines with different Japanese serif fonts installed.
const QString MinchoFaces = QStringLiteral("Mincho|明朝|Serif CJK|Serif JP");
const QString SerifFaces = QStringLiteral("Liberation Serif|DejaVu Serif|Times");
const QColor Black(0, 0, 0), White(255, 255, 255), Yellow(255, 255, 0), Navy(0, 0, 64);

// The order of the rows is free, as the place in the bottom row comes from the column number:
// Label6 and Label7 stand after Label5 here but are column 1, left of Label2 in column 2. A size
// of 0 leaves that side unchecked, so {0, 495} for Text2 fixes only the height, and Label1, which
// follows its caption, has no size at all. The list is built on the first call and then stays, so
// references into it remain valid.
const QList<Design> &designs()
{
    // One row a control, laid out by hand: clang-format would give every field a line.
    // clang-format off
    static const QList<Design> all = {
        {"Text1", "QPlainTextEdit", QuestionForm1, Mincho, 13.5, MinchoFaces, Black, White, {}, -1, "Message"},
        {"Text2", "QLineEdit", "", Mincho, 13.5, MinchoFaces, Navy, White, {0, 495}, -1, "Answer"},
        {"Label1", "QLabel", expected::askedCounter(1), Times, 24.0, SerifFaces, Black, Yellow, {}, 0,
         expected::askedCounter(1), {50, 50}},
        {"Label2", "QLabel", expected::ScoreHeading, Times, 9.75, SerifFaces, Black, Yellow, {1335, 255}, 2,
         expected::ScoreHeading, {50, 50}},
        {"Label3", "QLabel", "0", Times, 18.0, SerifFaces, Black, Yellow, {1335, 375}, 2, "Score 0", {50, 305}},
        {"Label4", "QLabel", "", Times, 15.0, SerifFaces, Black, Yellow, {1335, 375}, 3, "Time", {50, 305}},
        {"Label5", "QLabel", expected::TimeHeading, Times, 9.75, SerifFaces, Black, Yellow, {1335, 255}, 3,
         expected::TimeHeading, {50, 50}},
        {"Label6", "QLabel", expected::ProgressHeading, Times, 9.75, SerifFaces, Black, Yellow, {2415, 255}, 1,
         expected::ProgressHeading, {50, 50}},
        {"Label7", "QLabel", expected::progress(0, 3, "0.00"), Times, 15.0, SerifFaces, Black, Yellow,
         {2415, 375}, 1, expected::progress(0, 3, "0.00"), {50, 355}},
        {"Option1", "QRadioButton", expected::Option1Caption, Times, 12.0, SerifFaces, Black, White, {1575, 285},
         4, expected::Option1Caption, {50, 0}},
        {"Option2", "QRadioButton", expected::Option2Caption, Times, 12.0, SerifFaces, Black, White, {1575, 285},
         4, expected::Option2Caption, {50, 285}},
        {"Option3", "QRadioButton", expected::Option3Caption, Times, 12.0, SerifFaces, Black, White, {1575, 300},
         4, expected::Option3Caption, {50, 570}},
        {"Command2", "QPushButton", expected::ExitCaption, {}, 0, {}, {}, {}, {735, 615}, 5, expected::ExitCaption, {150, 50}},
        {"Command3", "QPushButton", expected::OkCaption, {}, 0, {}, {}, {}, {735, 615}, 6, expected::OkCaption, {150, 50}},
        {"Timer1", "QTimer"},
        {"Timer2", "QTimer"},
        {"mn_file", "QAction"},
        {"mn_Open", "QAction"},
        {"haifn1", "QAction"},
        {"mn_end", "QAction"},
        {"mn_config", "QAction"},
        {"mn_ChengeSec", "QAction"},
        {"haifn2", "QAction"},
        {"mn_copyright", "QAction"},
    };
    // clang-format on
    return all;
}

// The spoken word doubles as the mark of a control. A new control entered without one would
// silently drop out of the caption, geometry and accessibility tests, and the others would no
// longer be checked against it for overlap.
bool isControl(const Design &d)
{
    return !d.says.isEmpty();
}

const Design &designOf(const QString &name)
{
    for (const Design &d : designs()) {
        if (name == QLatin1String(d.name))
            return d;
    }
    // Ends the test program, since a name missing from the table is a mistake in the test itself;
    // this is also why no return has to follow.
    qFatal("no design for %s", qPrintable(name));
}

// One row per object the filter takes, named after it.
void addDesignRows(bool (*take)(const Design &) = nullptr)
{
    // The rows carry only the name, so Design needs no registration as a meta type. The filter is
    // a plain function pointer, which the lambdas passed in can become only because they capture
    // nothing.
    QTest::addColumn<QString>("name");
    for (const Design &d : designs()) {
        if (!take || take(d))
            QTest::addRow("%s", d.name) << QString::fromLatin1(d.name);
    }
}

} // namespace

// Qt Test calls init and cleanup around each data row, not just around each function, so a row
// never sees the score, mode or text an earlier one left in the window.
class tst_MainForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void objectNames_data();
    void objectNames();
    void captions_data();
    void captions();
    void fonts_data();
    void fonts();
    void colours_data();
    void colours();
    void clientAreaAndButtons();
    void initialState();
    void icon();
    void programIconAsItsDrawnPixmaps_data();
    void programIconAsItsDrawnPixmaps();
    void outerGeometry();
    void controlGeometry_data();
    void controlGeometry();
    void label1SizesToCaption();
    void deviceResolution();
    void tabOrder();
    void focusOnAnswerBoxWhenShown();
    void menus_data();
    void menus();
    void resizeClampsHeight_data();
    void resizeClampsHeight();
    void minimisedWindowKeepsLayout();
    void wideningMovesOnlyTextBoxes();

    void textBoxes();
    void rightAnswerThenNextQuestion();
    void enterKeysJudge_data();
    void enterKeysJudge();
    void editedMessageAreaIsWhatTheDrillReads();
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
    void endAndOpenCommands();
    void clickLeavesFocusInAnswerBox_data();
    void clickLeavesFocusInAnswerBox();
    void menuBarByKeyboard();
    void frameCloseAndStopTimers();

    void pauseLengthCommand_data();
    void pauseLengthCommand();
    void aboutBox();

    void accessibleControls_data();
    void accessibleControls();
    void accessibleMenus();
    void messagesAreSpoken();

private:
    // Finds by type and name together, which matters for the menus: mn_file is the name of both a
    // QMenu and its QAction. Returns null with a warning if there is none; callers that use the
    // result straight away rely on init having looked for the names first.
    template <typename T>
    T *control(const char *name) const
    {
        T *widget = m_form->findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no control %s", name);
        return widget;
    }
    QPlainTextEdit *text1() const { return control<QPlainTextEdit>("Text1"); }
    QLineEdit *text2() const { return control<QLineEdit>("Text2"); }
    QLabel *label(const char *name) const { return control<QLabel>(name); }
    QTimer *timer(const char *name) const { return control<QTimer>(name); }
    QAction *action(const char *name) const { return control<QAction>(name); }

    // One folder for the whole run, removed with its files when the test object is destroyed. The
    // tests only read the question files, so they can share them.
    QTemporaryDir m_dir;
    // Declared before the form, and so destroyed after it, because the form works on this very
    // object: tests change WaitSec or AskCount here and the running form follows.
    std::unique_ptr<DrillState> m_state;
    // Held by reference in the form too. Tests refill Values while the form is alive, and once the
    // list is empty draws give Fallback, which is 0.0 unless a test sets it.
    ScriptedRandom m_random;
    std::unique_ptr<MainForm> m_form;
};

// Runs once before the tests. If a check fails here, Qt Test skips the test functions instead of
// letting each of them fail for want of a file.
void tst_MainForm::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath(FileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Shift-JIS, CR LF: apple / りんご, dog / 犬, Capital of France / Paris.
    file.write("apple\t\x82\xe8\x82\xf1\x82\xb2\r\n"
               "dog\t\x8c\xa2\r\n"
               "Capital of France\tParis\r\n");
    // Closing writes out what is still buffered, so the form finds the whole file when it loads
    // it.
    file.close();
    // A file of its own for questionWithNoBreakSpaceScores, because a fourth question in the main
    // file would change the progress figures, such as 1 of 3 as 33.33, that other tests expect.
    QFile nbsp(m_dir.filePath(QStringLiteral("nbsp.txt")));
    QVERIFY(nbsp.open(QIODevice::WriteOnly));
    nbsp.write(QStringLiteral("a\u00A0b\tx\r\n").toUtf8()); // UTF-8, which Linux editors write
    nbsp.close();
    // Done before the first form exists, so that its fonts resolve with the substitutions in
    // place; fonts then expects the design's family name together with the face found for it.
    ui::installFontSubstitutions();
}

// The order counts: the state must be filled in and the first draw queued before load, which reads
// the file and puts the first question into Text1.
void tst_MainForm::init()
{
    m_state = std::make_unique<DrillState>();
    m_state->DrillFileName = QFile::encodeName(FileName);
    m_state->FileChosen = FileChoice::Chosen;
    // Assigning the list, rather than adding to it, also drops draws an earlier test queued but
    // did not use up.
    m_random.Values = {0.0}; // the first draw presents question 1
    m_form = std::make_unique<MainForm>(*m_state, m_random, QFile::encodeName(m_dir.path()));
    QCOMPARE(m_form->load(), LoadOutcome::DrillStarted);
    // Looked up as plain QObjects, whatever their kind. A missing name stops the test here with
    // that name in the message, before a helper returns null to code that uses it at once.
    for (const char *name :
         {"Text1",  "Text2",  "Label1",  "Label2",  "Label3",       "Label4",      "Label5",
          "Label6", "Label7", "Option1", "Option2", "Option3",      "Command2",    "Command3",
          "Timer1", "Timer2", "mn_Open", "mn_end",  "mn_ChengeSec", "mn_copyright"})
        QVERIFY2(m_form->findChild<QObject *>(QLatin1String(name)), name);
    m_form->show();
    // Geometry, grabbed images and the screen's frame mean something only once the window is
    // exposed, so nothing is measured before this.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the focus tests would fail
    // for a reason of their own.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// The form goes first because it still works on the state. The wait then lets windows that close
// with a delay disappear, and a box left open by one test fails that test rather than disturbing
// the next.
void tst_MainForm::cleanup()
{
    m_form.reset();
    m_state.reset();
    QTRY_VERIFY(visibleTopLevels().isEmpty());
}

void tst_MainForm::objectNames_data()
{
    addDesignRows();
}

// A name may belong to objects of two kinds, as a menu and its action do, so the search goes by
// name and the count by class. For mn_file both objects are found, but only one inherits QAction,
// which gives the expected 1.
void tst_MainForm::objectNames()
{
    QFETCH(QString, name);
    const QString className = QString::fromLatin1(designOf(name).className);
    QCOMPARE(m_form->objectName(), QStringLiteral("MAINFORM"));
    const QList<QObject *> found = m_form->findChildren<QObject *>(name);
    QObject *match = nullptr;
    for (QObject *object : found) {
        if (object->inherits(className.toLatin1()))
            match = object;
    }
    QVERIFY2(match, qPrintable(name));
    // Sixteen controls, two menus with their items: no name twice for one kind.
    int sameKind = 0;
    for (QObject *object : found)
        sameKind += object->inherits(className.toLatin1()) ? 1 : 0;
    QCOMPARE(sameKind, 1);
}

void tst_MainForm::captions_data()
{
    addDesignRows(isControl);
}

// The text is read in the way each kind of widget offers it; QAbstractButton covers push and
// option buttons alike. A widget of some other kind would leave shown empty and fail unless its
// caption is empty too.
void tst_MainForm::captions()
{
    QFETCH(QString, name);
    const QString caption = designOf(name).caption;
    QCOMPARE(m_form->windowTitle(), expected::MainCaption);
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        shown = edit->text();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        shown = plain->toPlainText();
    QCOMPARE(shown, caption);
}

// Both timers rest until the first answer is judged; rightAnswerThenNextQuestion sees them start
// together. Being children of the form, they can be found by name and are destroyed with it.
void tst_MainForm::initialState()
{
    QVERIFY(control<QRadioButton>("Option1")->isChecked());
    QVERIFY(!control<QRadioButton>("Option2")->isChecked());
    QVERIFY(!control<QRadioButton>("Option3")->isChecked());
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());
    QCOMPARE(timer("Timer1")->parent(), m_form.get());
    QCOMPARE(timer("Timer2")->parent(), m_form.get());
    QCOMPARE(m_state->Mode, DrillMode::Normal);
}

void tst_MainForm::fonts_data()
{
    addDesignRows([](const Design &d) { return !d.fontFamily.isEmpty(); });
}

// Checks two different things: QWidget::font() tells which font was asked for, QFontInfo which one
// the system settled on. The first must be exactly the design's, the second only of the right
// kind.
void tst_MainForm::fonts()
{
    QFETCH(QString, name);
    const Design &design = designOf(name);
    const QString &family = design.fontFamily;
    const qreal pointSize = design.pointSize;
    const QString &kind = design.faceKind;
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->font().family(), family);
    QCOMPARE(widget->font().pointSizeF(), pointSize);

    const QFontInfo resolved(widget->font());
    const QString face = resolved.family();
    QVERIFY2(face.contains(QRegularExpression(kind)), qPrintable(face));
    // A second guard beside the wanted pattern: a name that happens to contain a wanted word still
    // fails if it also says that it is a sans serif face.
    QVERIFY2(!face.contains(QRegularExpression(QStringLiteral("Gothic|ゴシック|Sans"))), qPrintable(face));
    // A font that comes only in fixed sizes could resolve to a neighbouring size and upset the
    // layout, so the size found is compared as well as the one asked for.
    QCOMPARE(resolved.pointSizeF(), pointSize);
    if (family.startsWith(QStringLiteral("ＭＳ"))) {
        // The answer box and the message area show Japanese, never empty boxes.
        const QFontMetrics metrics(widget->font());
        for (QChar ch : QStringLiteral("りんご犬ア漢"))
            QVERIFY2(metrics.inFont(ch), qPrintable(QString(ch) + QLatin1String(" in ") + face));
        // The family asked for is the proportional one, so a fixed-pitch Mincho face would pass
        // the name check above and still be wrong.
        QVERIFY(!resolved.fixedPitch());
    }
}

void tst_MainForm::colours_data()
{
    addDesignRows([](const Design &d) { return d.background.isValid(); });
}

// Checks the palette first and then a drawn pixel, because a style sheet or a style may paint
// something other than what the palette says.
void tst_MainForm::colours()
{
    QFETCH(QString, name);
    const QColor background = designOf(name).background;
    const QColor text = designOf(name).foreground;
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // Text boxes paint their ground with Base and their letters with Text, other widgets with the
    // window roles, so the roles to compare depend on the kind of widget.
    const bool isTextBox = qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget);
    const QPalette palette = widget->palette();
    QCOMPARE(palette.color(isTextBox ? QPalette::Base : widget->backgroundRole()), background);
    QCOMPARE(palette.color(isTextBox ? QPalette::Text : QPalette::WindowText), text);

    // And what is drawn: a point at the top right, inside any frame and clear
    // of the text.
    const QImage shot = widget->grab().toImage();
    const int dpr = qRound(shot.devicePixelRatio());
    const QPoint corner = isTextBox ? QPoint(5, 5) : QPoint(2, 1);
    // Offsets are in logical pixels and the image in device pixels, hence the factor. A label 1335
    // twips wide has 89 pixels; at ratio 1 the point read is column 87, row 1. At ratio 2 the
    // image is 178 wide and the point is column 174, row 2.
    QCOMPARE(QColor(shot.pixel(shot.width() - corner.x() * dpr, corner.y() * dpr)), background);
}

void tst_MainForm::clientAreaAndButtons()
{
    // Black behind the controls, in a gap of the bottom row.
    const QImage client = m_form->centralWidget()->grab().toImage();
    const qreal scale = client.devicePixelRatio();
    // The gap left of Label6 is 50 twips, 3 pixels, so a point 2 pixels left of its corner lies in
    // the gap and not on Label1.
    const QPoint gap = label("Label6")->geometry().topLeft() - QPoint(2, 0);
    QCOMPARE(QColor(client.pixel(gap * scale)), QColor(0, 0, 0));
    // Text1 begins 120 twips down, at pixel 8, so this corner is bare background as well.
    QCOMPARE(QColor(client.pixel(QPoint(1, 1) * scale)), QColor(0, 0, 0));

    for (const char *name : {"Command2", "Command3"}) {
        auto *button = control<QPushButton>(name);
        QVERIFY(button);
        const QImage shot = button->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        // Left of the caption, inside the border.
        const QPoint face(int(6 * dpr), shot.height() / 2);
        // Read from the drawn button, since many styles ignore the palette's button colour. Six
        // pixels in from the left is past the border and short of the centred caption.
        QCOMPARE(QColor(shot.pixel(face)), QColor(0, 128, 0));
    }
}

void tst_MainForm::icon()
{
    const QIcon icon = m_form->windowIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY2(sizes.contains(QSize(32, 32)), "32-pixel window icon");

    // The drawing is checked at two sizes: at 32 pixels only the corners and the centre are sure
    // to be of one pure colour, while at 256 the rings are wide enough to hit each with a single
    // point.
    const QImage image = ui::programIconPixmap(32).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    // Transparent outside the rays, yellow at the centre, the ring black and white.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(31, 31)), 0);
    QCOMPARE(QColor(image.pixel(16, 16)), QColor(255, 255, 0));
    const QImage big = ui::programIconPixmap(256).toImage();
    QCOMPARE(QColor(big.pixel(128, 128 - 89)), QColor(0, 0, 0));       // black band, r 84..94
    QCOMPARE(QColor(big.pixel(128, 128 - 79)), QColor(255, 255, 255)); // white band, r 74..84
    QCOMPARE(QColor(big.pixel(128, 128 - 71)), QColor(0, 0, 0));       // black band, r 68..74
    QCOMPARE(QColor(big.pixel(128, 128 - 110)), QColor(255, 255, 0));  // a ray, straight up
    // About as far from the centre as the point on the ray, roughly 112 pixels against 110, but
    // some 10 degrees to the side, so it shows that the rays are separate and not one full disc.
    QCOMPARE(qAlpha(big.pixel(128 + 20, 128 - 110)), 0);               // between two rays

    const QIcon program = ui::programIcon();
    for (int size : {16, 32, 48, 256})
        QVERIFY2(program.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
}

// Besides the four drawn sizes, the rows ask for sizes between and above them. The ratios do the
// same in device pixels: 32 at ratio 2 needs 64 pixels and 48 at ratio 1.5 needs 72, neither of
// which is drawn. The mode travels as an int and is turned back into QIcon::Mode in the test.
void tst_MainForm::programIconAsItsDrawnPixmaps_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("mode");
    for (int size : {16, 32, 48, 256})
        QTest::addRow("drawn %d", size) << size << 1.0 << int(QIcon::Normal);
    QTest::addRow("between 16 and 32") << 20 << 1.0 << int(QIcon::Normal);
    QTest::addRow("between 48 and 256") << 100 << 1.0 << int(QIcon::Normal);
    QTest::addRow("above 256") << 300 << 1.0 << int(QIcon::Normal);
    QTest::addRow("disabled") << 32 << 1.0 << int(QIcon::Disabled);
    QTest::addRow("selected") << 48 << 1.0 << int(QIcon::Selected);
    QTest::addRow("ratio 2") << 32 << 2.0 << int(QIcon::Normal);
    QTest::addRow("ratio 1.5") << 48 << 1.5 << int(QIcon::Normal);
}

// Compares a lazily drawn icon with an eager one in the ways a caller can ask for it: the list of
// sizes, the size it would give, a pixmap, and painting directly. A difference in any one would
// show in some title bar or dialog but not in others.
void tst_MainForm::programIconAsItsDrawnPixmaps()
{
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    QFETCH(int, mode);
    const auto iconMode = QIcon::Mode(mode);
    const QSize requested(size, size);

    // The program icon draws its sizes when asked; what it gives must be what
    // a plain icon holding all four drawn pixmaps gives.
    QIcon reference;
    for (int drawn : {16, 32, 48, 256})
        reference.addPixmap(ui::programIconPixmap(drawn));
    const QIcon icon = ui::programIcon();

    QCOMPARE(icon.availableSizes(iconMode), reference.availableSizes(iconMode));
    QCOMPARE(icon.actualSize(requested, iconMode), reference.actualSize(requested, iconMode));
    const QPixmap expected = reference.pixmap(requested, ratio, iconMode);
    const QPixmap actual = icon.pixmap(requested, ratio, iconMode);
    QCOMPARE(actual.devicePixelRatio(), expected.devicePixelRatio());
    QCOMPARE(actual.toImage(), expected.toImage());

    // Paints into an image of size times ratio, 72 by 72 device pixels for 48 at 1.5, while the
    // target rectangle stays in logical pixels, as a widget would do it.
    auto painted = [&](const QIcon &source) {
        QImage image(requested * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage has undefined pixels; unfilled, the two images could differ where the icon
        // paints nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        source.paint(&painter, QRect(QPoint(0, 0), requested), Qt::AlignCenter, iconMode);
        return image;
    };
    QCOMPARE(painted(icon), painted(reference));
}

// The tests measure in pixels of 15 twips, so the 96 DPI is checked before anything that depends
// on it. The design rectangle comes to (62, 149) with 683 by 246 pixels.
void tst_MainForm::outerGeometry()
{
    QScreen *screen = m_form->screen();
    QVERIFY(screen);
    QCOMPARE(screen->logicalDotsPerInchX(), 96.0);
    QCOMPARE(screen->logicalDotsPerInchY(), 96.0);
    // The outer size counts the frame (the offscreen platform draws a thin one).
    const QRect design(px(930), px(2235), px(10245), px(3690));
    const QRect area = screen->availableGeometry();
    // QRect::right() is the last column inside, here 62 + 683 - 1 = 744. Which branch runs thus
    // depends on the width of the screen the tests run on, and both must keep working.
    if (design.right() <= area.right()) {
        // Tried repeatedly because the frame's margins may be known only some time after the
        // window was shown.
        QTRY_COMPARE(m_form->frameGeometry(), design);
    } else {
        // At a scale factor of 2 the offscreen screen is 400 pixels wide,
        // narrower than the window: it takes the screen's width from its
        // left edge, and keeps its top and its height, which fit. Its top
        // may round by a pixel: the offscreen frame is half a pixel wide there.
        QVERIFY(design.width() > area.width() && design.bottom() <= area.bottom());
        QTRY_COMPARE(m_form->frameGeometry().size(), QSize(area.width(), design.height()));
        QCOMPARE(m_form->frameGeometry().left(), area.left());
        QVERIFY2(qAbs(m_form->frameGeometry().top() - design.top()) <= 1,
                 qPrintable(QString::number(m_form->frameGeometry().top())));
    }
    // minimumHeight() leaves the frame out, while the design's 2700 twips, 180 pixels, count it.
    // The frame's share is therefore added before comparing.
    const int frameHeight = m_form->frameGeometry().height() - m_form->height();
    QCOMPARE(m_form->minimumHeight() + frameHeight, px(2700));
}

void tst_MainForm::controlGeometry_data()
{
    addDesignRows(isControl);
}

// Runs once per control and holds it against all the others, so each pair is seen from both sides.
// That is why the checks for order need to look in one direction only.
void tst_MainForm::controlGeometry()
{
    QFETCH(QString, name);
    const Design &design = designOf(name);
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // With the same parent, the geometries of the controls share one coordinate system and can be
    // compared directly below.
    QCOMPARE(widget->parentWidget(), m_form->centralWidget());
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    const QRect shown = widget->geometry();
    QVERIFY2(!shown.isEmpty(), qPrintable(name));
    if (design.twips.width() > 0)
        QCOMPARE(shown.width(), px(design.twips.width()));
    if (design.twips.height() > 0)
        QCOMPARE(shown.height(), px(design.twips.height()));

    // Seen on screen: no control covers another, the text boxes stand above
    // the bottom row, and its columns follow each other left to right.
    for (const Design &other : designs()) {
        // Timers and menu objects have no place in the window; they give a null neighbour and are
        // passed over.
        QWidget *neighbour = isControl(other) ? m_form->findChild<QWidget *>(other.name) : nullptr;
        if (!neighbour || neighbour == widget)
            continue;
        const QRect there = neighbour->geometry();
        QVERIFY2(!shown.intersects(there), qPrintable(name + QLatin1String(" covers ") + other.name));
        if (design.column < 0 && other.column >= 0)
            QVERIFY2(shown.bottom() < there.top(), other.name);
        if (other.column >= 0 && other.column < design.column)
            QVERIFY2(there.right() < shown.left(), other.name);
    }
    if (design.column < 0)
        return;

    // Its place in the row, to the pixel each twips figure rounds to.
    int leftNeighbour = 0;
    // A column can hold several controls of different widths, as the three option buttons do, so
    // the gap is measured from the widest reach. QRect::right() is the last pixel inside, hence
    // the + 1. For column 0 nothing matches and the gap counts from the window's edge.
    for (const Design &other : designs()) {
        if (design.column > 0 && other.column == design.column - 1 && isControl(other))
            leftNeighbour =
                std::max(leftNeighbour, m_form->findChild<QWidget *>(other.name)->geometry().right() + 1);
    }
    const QRect answerBox = text2()->geometry();
    // One pixel either way is allowed because the window may round a sum of twips where the test
    // adds rounded parts: two lengths of 50 twips make 3 + 3 pixels, but 100 twips together make
    // 7.
    QVERIFY2(std::abs(shown.left() - leftNeighbour - px(design.inRow.x())) <= 1,
             qPrintable(QString::number(shown.left())));
    // Also measured from the first pixel below the answer box, bottom() + 1. Label7's 355 twips
    // are 23.67 pixels, so 24 is expected, or one beside it.
    QVERIFY2(std::abs(shown.top() - answerBox.bottom() - 1 - px(design.inRow.y())) <= 1,
             qPrintable(QString::number(shown.top())));
}

// The only control of the bottom row whose width follows its text, so the rest of the row has to
// move along with it. The test takes the positions at Q.9, goes on to Q.10 and expects one common
// shift.
void tst_MainForm::label1SizesToCaption()
{
    QLabel *counter = label("Label1");
    QCOMPARE(counter->width(), counter->sizeHint().width());
    // The height is at least 540 twips, 36 pixels, and more only where the font found needs it.
    QCOMPARE(counter->height(), std::max(px(540), counter->sizeHint().height()));
    QCOMPARE(counter->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    for (const char *name : {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7"})
        QCOMPARE(label(name)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // Q.9 to Q.10: every other control of the row moves right by the growth.
    QWidget *row[] = {label("Label2"),
                      label("Label3"),
                      label("Label4"),
                      label("Label5"),
                      label("Label6"),
                      label("Label7"),
                      control<QWidget>("Option1"),
                      control<QWidget>("Option2"),
                      control<QWidget>("Option3"),
                      control<QWidget>("Command2"),
                      control<QWidget>("Command3")};
    m_state->AskCount = 8; // the next presentation, after a right answer, is Q.9
    // Two draws per right answer: the first sets the extra points, the second picks the next
    // question. Label1 ignores both, but queuing them makes dog the next question, which the
    // second answer below relies on.
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(counter->text(), expected::askedCounter(9), 5000);
    const int width9 = counter->width();
    QList<int> lefts9;
    // Kept as plain numbers, since the widgets themselves are about to move.
    for (QWidget *w : row)
        lefts9.append(w->x());

    m_random.Values = {0.5, 0.0};
    typeInto(text2(), QStringLiteral("犬"));
    QTest::keyClick(text2(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(counter->text(), expected::askedCounter(10), 5000);
    const int growth = counter->width() - width9;
    // Without this a counter that did not grow would pass, as a shift of 0 would then be right for
    // the whole row.
    QVERIFY(growth > 0);
    QCOMPARE(counter->width(), counter->sizeHint().width());
    QCOMPARE(counter->x(), px(50));
    for (int i = 0; i < int(std::size(row)); ++i)
        QCOMPARE(row[i]->x(), lefts9[i] + growth);
}

// Meant to run under different scale factors: QT_SCALE_FACTOR in the environment gives the ratio
// expected, and 1 is expected without it. At 2 the grabbed image must have twice the window's
// width and height in pixels.
void tst_MainForm::deviceResolution()
{
    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
    QCOMPARE(m_form->devicePixelRatioF(), scale);
    // Text is drawn at the device's resolution, not scaled up from 1x.
    const QPixmap shot = m_form->grab();
    QCOMPARE(shot.devicePixelRatio(), scale);
    QCOMPARE(shot.size(), m_form->size() * scale);
}

// Looks at the order twice: first in Qt's own focus chain, which also holds option buttons that
// Tab passes over, then by pressing Tab, which shows where a user really lands.
void tst_MainForm::tabOrder()
{
    const QStringList expected = {"Text2", "Text1", "Command2", "Command3", "Option1", "Option2", "Option3"};
    // The option buttons not selected are no Tab stops, but keep their place.
    const QRegularExpression focusable(QStringLiteral("^(Text|Command|Option)\\d$"));
    QStringList chain;
    QWidget *w = text2();
    // The chain is a ring through all widgets of the window, so the walk ends on coming back to
    // Text2. The limit of 40 names ends it if a broken ring keeps passing the same widgets without
    // returning there.
    do {
        if (focusable.match(w->objectName()).hasMatch() && w->isVisible() && m_form->isAncestorOf(w))
            chain.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != text2() && chain.size() < 40);
    QCOMPARE(chain, expected);

    // With the key itself: of the option group only the selected button takes
    // the Tab stop, the arrow keys move within the group.
    QTRY_COMPARE(QApplication::focusWidget(), text2());
    const QStringList tabbing = {"Text1", "Command2", "Command3", "Option1", "Text2"};
    for (const QString &next : tabbing) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    // The click selects Option3 but leaves the focus in the answer box, so the focus is set on
    // Command3 by hand to see that Tab now goes to Option3 and no longer to Option1.
    QTest::mouseClick(control<QRadioButton>("Option3"), Qt::LeftButton);
    control<QPushButton>("Command3")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Option3"));
    // Shift+Tab reaches a program as Key_Backtab, not as Key_Tab with Shift, so the test sends it
    // that way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command3"));
    for (const char *name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"})
        QCOMPARE(label(name)->focusPolicy(), Qt::NoFocus);
}

void tst_MainForm::focusOnAnswerBoxWhenShown()
{
    // Repeated until it holds, as the focus may reach the answer box only some time after the
    // window became active.
    QTRY_COMPARE(QApplication::focusWidget(), text2());
    QVERIFY(text2()->text().isEmpty());
    QVERIFY(label("Label4")->text().isEmpty());
}

// One row per menu entry with its index in the menu. A separator is written as an entry with an
// empty caption, which is how the test tells what kind to expect.
void tst_MainForm::menus_data()
{
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addRow("mn_Open") << "mn_file" << 0 << "mn_Open" << expected::OpenItem;
    QTest::addRow("haifn1") << "mn_file" << 1 << "haifn1"
                            << "";
    QTest::addRow("mn_end") << "mn_file" << 2 << "mn_end" << expected::EndItem;
    QTest::addRow("mn_ChengeSec") << "mn_config" << 0 << "mn_ChengeSec" << expected::PauseLengthItem;
    QTest::addRow("haifn2") << "mn_config" << 1 << "haifn2"
                            << "";
    QTest::addRow("mn_copyright") << "mn_config" << 2 << "mn_copyright" << expected::CopyrightItem;
}

// The bar and the number of entries are checked for each row, so an entry added or moved fails
// here even if the named ones still exist.
void tst_MainForm::menus()
{
    QFETCH(QString, menuName);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, caption);

    const QList<QAction *> bar = m_form->menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar.at(0)->objectName(), QStringLiteral("mn_file"));
    QCOMPARE(bar.at(0)->text(), expected::FileMenu);
    QCOMPARE(bar.at(1)->objectName(), QStringLiteral("mn_config"));
    QCOMPARE(bar.at(1)->text(), expected::ConfigMenu);

    QAction *menuAction = bar.at(menuName == QLatin1String("mn_file") ? 0 : 1);
    QVERIFY(menuAction->menu());
    const QList<QAction *> items = menuAction->menu()->actions();
    QCOMPARE(items.size(), 3);
    QAction *item = items.at(index);
    QCOMPARE(item->objectName(), name);
    QCOMPARE(item->isSeparator(), caption.isEmpty());
    QCOMPARE(item->text(), caption);
    // No shortcut and no underlined access key to show.
    for (QAction *a : {item, menuAction}) {
        // Three separate checks: a shortcut set on the action, a bare ampersand in the text, and
        // what Qt itself would read from the text as an access key.
        QVERIFY(a->shortcut().isEmpty());
        QVERIFY(!a->text().contains(QLatin1Char('&')));
        QVERIFY(QKeySequence::mnemonic(a->text()).isEmpty());
    }
}

void tst_MainForm::resizeClampsHeight_data()
{
    QTest::addColumn<bool>("windowManagerIgnoresMinimum");
    QTest::addRow("minimum size in force") << false;
    QTest::addRow("window manager ignores it") << true;
}

// The height asked for, 2000 twips or 133 pixels, is below the 2700 or 180 the window may have
// with its frame. In the second row Qt's own minimum is taken away first, so only the form's
// handling of the resize can bring the height back.
void tst_MainForm::resizeClampsHeight()
{
    QFETCH(bool, windowManagerIgnoresMinimum);
    if (windowManagerIgnoresMinimum)
        m_form->setMinimumSize(0, 0);
    m_form->resize(m_form->width(), px(2000));
    QTRY_COMPARE(m_form->frameGeometry().height(), px(2700));

    // Laid out for that height: Text1 is the client area less 1500 twips.
    const int client = m_form->centralWidget()->height();
    // In pixels this is the client height less 100. With a client area of 150, 2250 twips less
    // 1500 are 750, so Text1 would be 50 pixels high.
    QCOMPARE(text1()->height(), px(client * 15 - 1500));
    // Text1's top margin of 120, its height and a gap of 50 are added in twips and rounded once.
    // For a client area of 150 pixels that is 920 twips, 61.33 pixels, so 61.
    QCOMPARE(text2()->y(), px(120 + client * 15 - 1500 + 50));
    QCOMPARE(control<QWidget>("Option1")->y(), text2()->geometry().bottom() + 1);
}

void tst_MainForm::minimisedWindowKeepsLayout()
{
    const QRect before = text1()->geometry();
    // With the minimum in force, the resize to 0 below would never reach the form as such.
    m_form->setMinimumSize(0, 0);
    m_form->setWindowState(Qt::WindowMinimized);
    QVERIFY(m_form->isMinimized());
    // Stands for a platform that gives a minimised window no height. Laid out for it, Text1 would
    // come to less than nothing, so the form must leave the controls as they are until it is
    // restored.
    m_form->resize(m_form->width(), 0);
    QCOMPARE(text1()->geometry(), before);
    QVERIFY(text1()->height() > 0);
}

// Widens by 1005 twips, 67 whole pixels, so both text boxes must grow by exactly that amount,
// while the bottom row keeps its place and is not spread out.
void tst_MainForm::wideningMovesOnlyTextBoxes()
{
    QList<QRect> row;
    const char *names[] = {"Label1", "Label2",  "Label3",  "Label4",  "Label5",   "Label6",
                           "Label7", "Option1", "Option2", "Option3", "Command2", "Command3"};
    for (const char *name : names)
        row.append(control<QWidget>(name)->geometry());
    const int width1 = text1()->width();

    m_form->resize(m_form->width() + px(1005), m_form->height());
    QTRY_COMPARE(text1()->width(), width1 + px(1005));
    QCOMPARE(text2()->width(), width1 + px(1005));
    for (int i = 0; i < int(std::size(names)); ++i)
        QCOMPARE(control<QWidget>(names[i])->geometry(), row.at(i));

    // Narrower than the margins: the text boxes shrink to nothing, not below.
    m_form->resize(px(300), m_form->height());
    // The window is only 20 pixels wide by now, and the width left for the boxes after the margins
    // would be negative.
    QTRY_COMPARE(text1()->width(), 0);
    QCOMPARE(text2()->width(), 0);
}

void tst_MainForm::textBoxes()
{
    QPlainTextEdit *message = text1();
    QCOMPARE(message->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(message->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(message->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!message->isReadOnly());
    QVERIFY(!text2()->isReadOnly());

    // A long text wraps inside the box instead of running off to the right.
    const QString longText = QString(QStringLiteral("question ")).repeated(40);
    message->setPlainText(longText);
    // The layout of a QPlainTextEdit gives the height of the document in lines, not in pixels, so
    // more than 1 already means that the text was wrapped.
    QVERIFY(message->document()->documentLayout()->documentSize().height() > 1);
    QVERIFY(message->document()->firstBlock().layout()->lineCount() > 1);
}

// The whole course of one right answer. Judging happens within the key press itself, so the
// feedback and score can be compared at once; the next question needs Timer1 and has to be waited
// for.
void tst_MainForm::rightAnswerThenNextQuestion()
{
    QCOMPARE(text1()->toPlainText(), QuestionForm1);
    m_random.Values = {0.5, 0.0}; // 4 extra points, then question 2 from the pool
    typeInto(text2(), Answer1);
    QCOMPARE(text2()->text(), Answer1);

    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::rightFeedback(4));
    // One point for the right answer and the 4 extra ones from the draw of 0.5. With a draw of 0.0
    // there are no extra points, as command3JudgesWhileLocked shows.
    QCOMPARE(label("Label3")->text(), QStringLiteral("5"));
    QVERIFY(timer("Timer1")->isActive());
    QVERIFY(timer("Timer2")->isActive());

    // The real pause timer ticks and the drill moves on.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    QCOMPARE(label("Label1")->text(), expected::askedCounter(2));
    // One of three questions is done, 33.33 percent. The counter above stands for questions asked
    // and is one ahead of it.
    QCOMPARE(label("Label7")->text(), expected::progress(1, 3, "33.33"));
    QVERIFY(text2()->text().isEmpty());
    QVERIFY(!timer("Timer1")->isActive());
    // Timer2 goes on after the pause and counts the time for Label4, whereas Timer1 has stopped.
    QTRY_COMPARE_WITH_TIMEOUT(label("Label4")->text(), QStringLiteral("1"), 5000);
}

void tst_MainForm::enterLockedUntilTick()
{
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    const QString feedback = text1()->toPlainText();
    QVERIFY(feedback.startsWith(expected::Right));

    // Pressed again before the tick, Enter judges nothing.
    QTest::keyClick(text2(), Qt::Key_Return);
    // An Enter let through here would have judged the question again and replaced the feedback.
    // Only the keys are locked: command3JudgesWhileLocked shows the button still judging.
    QCOMPARE(text1()->toPlainText(), feedback);
    QCOMPARE(label("Label3")->text(), QStringLiteral("5"));

    // After the tick it judges again: the new question with an empty answer.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
}

// Each key runs both with and without a server time, as the repeats of a held key are told from
// new presses in a different way once that time is lost.
void tst_MainForm::heldEnterJudgesOnce_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<ServerTime>("serverTime");
    for (const auto &[time, how] : {std::pair(ServerTime::Kept, "with server time"),
                                    std::pair(ServerTime::Lost, "without server time")}) {
        QTest::addRow("Return %s", how) << Qt::Key_Return << Qt::KeyboardModifiers() << time;
        QTest::addRow("keypad Enter %s", how)
            << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << time;
        QTest::addRow("Shift+Return %s", how)
            << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << time;
    }
}

// Covers both halves of a long press: repeats during the pause, when the lock would stop them
// anyway, and repeats after it, when nothing but the recognition of repeats keeps them from
// judging.
void tst_MainForm::heldEnterJudgesOnce()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(ServerTime, serverTime);
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);

    HeldKey held(text2(), key, modifiers, serverTime);
    held.press();
    QVERIFY(text1()->toPlainText().startsWith(expected::Right));
    held.repeats(4);
    // Still held when the pause ends: the next question is not judged unseen.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    // Now the lock is open and the answer box empty; a repeat taken for a press would show
    // WrongShowAnswer for a question nobody has read yet.
    held.repeats(6);
    QCOMPARE(text1()->toPlainText(), QuestionForm2);
    QVERIFY(!timer("Timer1")->isActive());
    QCOMPARE(label("Label3")->text(), QStringLiteral("5"));
    QCOMPARE(label("Label1")->text(), expected::askedCounter(2));
    held.release();

    // A fresh press judges as ever.
    held.press();
    // The answer box is empty, so being judged shows as a wrong answer. It proves that the release
    // ended the held state and the key is not ignored for good.
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
}

void tst_MainForm::heldF3MarksNothing_data()
{
    QTest::addColumn<ServerTime>("serverTime");
    QTest::addRow("with server time") << ServerTime::Kept;
    QTest::addRow("without server time") << ServerTime::Lost;
}

// In the mode of Option3, Enter reveals the answer and F3 during the pause marks the question to
// come again. A repeat must not do this, as the user pressed the key before seeing the answer.
void tst_MainForm::heldF3MarksNothing()
{
    QFETCH(ServerTime, serverTime);
    QTest::mouseClick(control<QRadioButton>("Option3"), Qt::LeftButton);
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text2()->text(), Answer1);

    // An F3 held since before the Enter repeats into the locked second.
    HeldKey held(text2(), Qt::Key_F3, {}, serverTime);
    // Only repeats are sent, without a first press, because that press is supposed to lie before
    // the Enter.
    held.repeats(2);
    QCOMPARE(text1()->toPlainText(), QuestionForm1);
    QCOMPARE(m_state->Verdict, Judgement::MoveOn);
    held.release();
    // The same key, released and pressed anew, does mark. This shows that the repeats were refused
    // for being repeats and not because F3 had no effect at this point.
    held.press();
    QCOMPARE(text1()->toPlainText(), QuestionForm1 + expected::RepetitionNote);
}

void tst_MainForm::enterKeysJudge_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::addRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::addRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::addRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
}

// Each of these key combinations must both judge and lock; a line edit or a menu could otherwise
// treat a combination with a modifier differently.
void tst_MainForm::enterKeysJudge()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(text1()->toPlainText(), expected::rightFeedback(4));
    QCOMPARE(m_state->KeyLock, LockState::Lock);
}

// The drill takes what Text1 shows at the time of judging as the question, so text typed there by
// the user counts. The test spoils the question by one letter and later checks that the next text
// set by the drill puts this right.
void tst_MainForm::editedMessageAreaIsWhatTheDrillReads()
{
    // Typed into the message area, the question no longer shows as asked, so
    // a right answer moves on without points.
    QTest::mouseClick(text1()->viewport(), Qt::LeftButton);
    QTest::keyClick(text1(), Qt::Key_End);
    typeInto(text1(), QStringLiteral("x"));
    QCOMPARE(text1()->toPlainText(), QuestionForm1 + QStringLiteral("x"));

    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::TryNext);
    QCOMPARE(label("Label3")->text(), QStringLiteral("0"));

    // Set again by the drill, the text is the drill's own until edited anew.
    QTRY_COMPARE_WITH_TIMEOUT(label("Label7")->text(), expected::progress(0, 3, "0.00"), 5000);
    // No draw is queued any more, so Fallback 0.0 picks the first question still open. That is
    // question 1 again, because it was moved on from without being scored.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm1, 5000);
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    QVERIFY(text1()->toPlainText().startsWith(expected::Right));
}

// QTextDocument::toPlainText() gives U+00A0 back as an ordinary space. Compared with the question
// directly, that text would look edited, and a right answer would earn no points.
void tst_MainForm::questionWithNoBreakSpaceScores()
{
    // A no-break space in the question survives the round trip through the
    // message area, so the question still counts as shown unchanged.
    m_form.reset();
    m_state = std::make_unique<DrillState>();
    m_state->DrillFileName = "nbsp.txt";
    m_state->FileChosen = FileChoice::Chosen;
    // This file has a single question, so the first draw is for presenting it and the second for
    // the extra points, which gives 1 + 4 = 5.
    m_random.Values = {0.0, 0.5};
    m_form = std::make_unique<MainForm>(*m_state, m_random, QFile::encodeName(m_dir.path()));
    QCOMPARE(m_form->load(), LoadOutcome::DrillStarted);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    typeInto(text2(), QStringLiteral("x"));
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::rightFeedback(4));
    QCOMPARE(label("Label3")->text(), QStringLiteral("5"));
}

// Sends keys that another program might give a meaning to. Of these only the space leaves
// something in the box, a single blank, which is then judged as a wrong answer.
void tst_MainForm::otherKeysOnlyEdit()
{
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F2, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Up})
        QTest::keyClick(text2(), key);
    QCOMPARE(text2()->text(), QStringLiteral(" "));
    QCOMPARE(text1()->toPlainText(), QuestionForm1);
    QVERIFY(!timer("Timer1")->isActive());
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);

    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), Answer1, 5000);
    // F3 outside SPEEDY does nothing; the line edit still edits.
    QTest::keyClick(text2(), Qt::Key_Return);
    QTest::keyClick(text2(), Qt::Key_F3);
    // Trimmed, so that the words of the note are found whatever white space surrounds them in the
    // box.
    QVERIFY(!text1()->toPlainText().contains(expected::RepetitionNote.trimmed()));
    typeInto(text2(), QStringLiteral("ab"));
    QTest::keyClick(text2(), Qt::Key_Backspace);
    // Only the last letter is compared, since the box may still hold the blank typed earlier in
    // front of it.
    QCOMPARE(text2()->text().right(1), QStringLiteral("a"));
}

// Judging by the button leaves the key lock as it was, here open, while judging by Enter closes
// it. Timer1 starts in either case, so the pause is the same.
void tst_MainForm::wrongAnswerByCommand3()
{
    typeInto(text2(), QStringLiteral("cat"));
    QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
    QCOMPARE(m_state->KeyLock, LockState::Unlock);
    QVERIFY(timer("Timer1")->isActive());

    // After the pause the correct answer shows; the typed text stays.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), Answer1, 5000);
    QCOMPARE(text2()->text(), QStringLiteral("cat"));
    QCOMPARE(label("Label3")->text(), QStringLiteral("0"));
}

void tst_MainForm::shownAnswerTypedOverKeptOne_data()
{
    QTest::addColumn<bool>("byCommand3");
    QTest::addColumn<bool>("throughInputMethod");
    QTest::addRow("enter_then_keys") << false << false;
    QTest::addRow("command3_then_keys") << true << false;
    QTest::addRow("enter_then_input_method") << false << true;
}

// After a wrong answer the user is to copy the correct one. For this the kept answer gets selected
// when the pause ends, and typing then replaces it without any deleting first. The copied answer
// moves the drill on but earns no point.
void tst_MainForm::shownAnswerTypedOverKeptOne()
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
    // Not yet selected during the pause, as a key typed then would wipe out the answer the user
    // may still be looking at.
    QVERIFY(!text2()->hasSelectedText());

    // The correct answer shown, the kept one is all selected, as it was.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), Answer1, 5000);
    QCOMPARE(text2()->text(), wrong);
    QCOMPARE(text2()->selectedText(), wrong);
    QVERIFY(text2()->hasFocus());

    // Typed straight away, the shown answer takes its place.
    if (throughInputMethod) {
        // An input method sends first the text being composed and then the text committed. The
        // selection has to give way to the composed text already, and the commit must leave only
        // the final answer.
        QInputMethodEvent composing(QStringLiteral("りん"), {});
        QApplication::sendEvent(text2(), &composing);
        QInputMethodEvent committed;
        committed.setCommitString(Answer1);
        QApplication::sendEvent(text2(), &committed);
    } else {
        typeInto(text2(), Answer1);
    }
    QCOMPARE(text2()->text(), Answer1);
    m_random.Values = {0.5}; // question 2 of the three still open
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::TryNext);
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    QCOMPARE(label("Label3")->text(), QStringLiteral("0"));
}

// The counterpart of shownAnswerTypedOverKeptOne: once the user has changed the answer during the
// pause, selecting it would let the next key destroy that work.
void tst_MainForm::answerEditedDuringPauseStaysUnselected()
{
    // A pause of two ticks, time enough to mend a slip before the answer shows.
    m_state->WaitSec = 2;
    typeInto(text2(), QStringLiteral("ringo"));
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
    QTest::keyClick(text2(), Qt::Key_Backspace);
    typeInto(text2(), QStringLiteral("u"));

    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), Answer1, 5000);
    QCOMPARE(text2()->text(), QStringLiteral("ringu"));
    QVERIFY(!text2()->hasSelectedText());
    // Appended at the end, which shows that the cursor also stayed where the user left it.
    typeInto(text2(), QStringLiteral("x"));
    QCOMPARE(text2()->text(), QStringLiteral("ringux"));
}

// The button is not held up by the lock, but a second judgement of the same answer must not score
// twice. It answers with TryNext, the score stays at 1, and the drill still moves on as usual.
void tst_MainForm::command3JudgesWhileLocked()
{
    m_random.Values = {0.0, 0.0}; // no extra points
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(m_state->KeyLock, LockState::Lock);
    QCOMPARE(label("Label3")->text(), QStringLiteral("1"));

    QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(text1()->toPlainText(), expected::TryNext);
    QCOMPARE(m_state->KeyLock, LockState::Lock);
    QCOMPARE(label("Label3")->text(), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
}

// Follows one question through the mode of Option3: revealed by Enter, marked by F3 and asked
// again, then revealed once more and left unmarked, which gives the point when the pause ends.
void tst_MainForm::speedyF3BringsQuestionBack()
{
    QTest::mouseClick(control<QRadioButton>("Option3"), Qt::LeftButton);
    QVERIFY(control<QRadioButton>("Option3")->isChecked());
    QVERIFY(!control<QRadioButton>("Option1")->isChecked());
    QCOMPARE(m_state->Mode, DrillMode::SpeedyCheck);

    QTest::keyClick(text2(), Qt::Key_Return);
    QCOMPARE(text2()->text(), Answer1); // the answer revealed
    QCOMPARE(text1()->toPlainText(), QuestionForm1);

    // Only F3 marks; the keys beside it and the rest only edit.
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_F4, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_A})
        QTest::keyClick(text2(), key);
    QCOMPARE(text1()->toPlainText(), QuestionForm1);

    const QString note = expected::RepetitionNote;
    QTest::keyClick(text2(), Qt::Key_F3);
    QCOMPARE(text1()->toPlainText(), QuestionForm1 + note);
    QTest::keyClick(text2(), Qt::Key_F3);
    // A second F3 in the same pause changes nothing; the note must not appear twice.
    QCOMPARE(text1()->toPlainText(), QuestionForm1 + note);

    // The question comes again without a point and without raising the counter.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm1, 5000);
    // Marked as not known, the question stays open, and Fallback 0.0 picks it again as the first
    // open one.
    QCOMPARE(label("Label3")->text(), QStringLiteral("0"));
    QCOMPARE(label("Label1")->text(), expected::askedCounter(1));
    QCOMPARE(label("Label7")->text(), expected::progress(0, 3, "0.00"));

    // Without F3 the pause end gives the point.
    QTest::keyClick(text2(), Qt::Key_Return);
    // One point without extras, and only at the end of the pause, since until then F3 could still
    // take it away.
    QTRY_COMPARE_WITH_TIMEOUT(label("Label3")->text(), QStringLiteral("1"), 5000);
    QCOMPARE(label("Label7")->text(), expected::progress(1, 3, "33.33"));

    QTest::mouseClick(control<QRadioButton>("Option2"), Qt::LeftButton);
    QCOMPARE(m_state->Mode, DrillMode::TryAgain);
    QTest::mouseClick(control<QRadioButton>("Option1"), Qt::LeftButton);
    QCOMPARE(m_state->Mode, DrillMode::Normal);
}

// WaitSec counts ticks of Timer1. With 2 the first tick must leave everything as it is, with the
// timer still running, and the second brings the next question and stops the timer.
void tst_MainForm::pauseLengthTakesEffect()
{
    m_state->WaitSec = 2;
    m_random.Values = {0.5, 0.0};
    QSignalSpy ticks(timer("Timer1"), &QTimer::timeout);
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    const QString feedback = text1()->toPlainText();

    // The wait ends only after the event loop has dealt with the tick, so the form has already
    // reacted and its texts can be compared without waiting again.
    QVERIFY(ticks.wait(5000));
    QCOMPARE(text1()->toPlainText(), feedback);
    QVERIFY(timer("Timer1")->isActive());
    QVERIFY(ticks.wait(5000));
    QCOMPARE(text1()->toPlainText(), QuestionForm2);
    QVERIFY(!timer("Timer1")->isActive());
}

// Enter belongs to the answer box. The spies count real clicks on both buttons, so a key event
// passed on to a default button would be seen even if the message came out the same.
void tst_MainForm::returnPressesNoButton()
{
    QSignalSpy exit(control<QPushButton>("Command2"), &QPushButton::clicked);
    QSignalSpy ok(control<QPushButton>("Command3"), &QPushButton::clicked);
    QSignalSpy end(m_form.get(), &MainForm::endRequested);
    for (const char *name : {"Command2", "Command3"}) {
        QVERIFY(!control<QPushButton>(name)->autoDefault());
        QVERIFY(!control<QPushButton>(name)->isDefault());
    }
    QTest::keyClick(text2(), Qt::Key_Return);
    QTest::keyClick(text2(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(exit.count(), 0);
    QCOMPARE(ok.count(), 0);
    QCOMPARE(end.count(), 0);
    QCOMPARE(text1()->toPlainText(), expected::WrongShowAnswer);
}

// The form only asks to end or to open by its signals and stays as it is, which is why several
// requests can be counted on one window.
void tst_MainForm::endAndOpenCommands()
{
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
    QCOMPARE(m_state->Verdict, Judgement::MoveOn);
    QCOMPARE(m_state->KeyLock, LockState::Lock);
    action("mn_Open")->trigger();
    QCOMPARE(open.count(), 1);
    QCOMPARE(m_state->Verdict, Judgement::NoValue);
    QCOMPARE(m_state->KeyLock, LockState::Unlock);
    QCOMPARE(end.count(), 2);
}

void tst_MainForm::clickLeavesFocusInAnswerBox_data()
{
    QTest::addColumn<QString>("button");
    for (const char *name : {"Command3", "Command2", "Option1", "Option2", "Option3"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

// The button has to work, one click counted, and yet not take the focus, so that the user can go
// on typing. The letters are then sent to whatever has the focus, as a real keyboard would do.
void tst_MainForm::clickLeavesFocusInAnswerBox()
{
    QFETCH(QString, button);
    QTRY_COMPARE(QApplication::focusWidget(), text2());
    auto *clicked = m_form->findChild<QAbstractButton *>(button);
    QVERIFY(clicked);
    QSignalSpy clicks(clicked, &QAbstractButton::clicked);

    QTest::mouseClick(clicked, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(QApplication::focusWidget(), text2());
    typeInto(QApplication::focusWidget(), QStringLiteral("ab"));
    QVERIFY(text2()->text().endsWith(QStringLiteral("ab")));
}

// With no access keys in the menus, Alt alone is the way in. The test goes in and leaves by
// Escape, which must give the focus back to the answer box, then goes in again and opens the first
// menu.
void tst_MainForm::menuBarByKeyboard()
{
    // Alt on its own (the desktop convention) reaches the menu bar; the
    // arrow keys and Return do the rest, without any access key.
    QTRY_COMPARE(QApplication::focusWidget(), text2());
    QSignalSpy open(m_form.get(), &MainForm::openRequested);
    QTest::keyClick(text2(), Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(m_form->menuBar()->activeAction(), m_form->menuBar()->actions().at(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), text2());

    QTest::keyClick(text2(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The open menu is a window of its own, so it is asked of the application and not searched for
    // under the form.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("mn_file"));
    QCOMPARE(menu->activeAction(), action("mn_Open"));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_COMPARE(open.count(), 1);
}

// stopTimers is called while a pause is running, as both timers are idle before the first answer
// and stopping them would show nothing.
void tst_MainForm::frameCloseAndStopTimers()
{
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    QVERIFY(timer("Timer1")->isActive());
    QVERIFY(timer("Timer2")->isActive());
    m_form->stopTimers();
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());

    QSignalSpy closed(m_form.get(), &MainForm::closed);
    QVERIFY(m_form->close());
    QCOMPARE(closed.count(), 1);
}

// The typed number is rounded first and checked for its range afterwards: 9.6 becomes 10 and is
// taken, 12 is refused. Where the value is to stay, the message names the old one, so one row
// starts from 7 to tell that from a fixed 0. The row for 0 starts from 4 for the same reason.
void tst_MainForm::pauseLengthCommand_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("waitSec");
    QTest::addRow("3") << 0 << "3" << true << changedTo(3) << 3;
    QTest::addRow("2.6 rounds to 3") << 0 << "2.6" << true << changedTo(3) << 3;
    QTest::addRow("0") << 4 << "0" << true << changedTo(0) << 0;
    QTest::addRow("9.6 rounds to 10") << 0 << "9.6" << true << changedTo(10) << 10;
    QTest::addRow("full-width 5") << 0 << "５" << true << changedTo(5) << 5;
    QTest::addRow("12 too big") << 0 << "12" << true << OutOfRange << 0;
    QTest::addRow("-1 negative") << 0 << "-1" << true << OutOfRange << 0;
    QTest::addRow("letters") << 0 << "abc" << true << NotChangedAt0 << 0;
    QTest::addRow("emptied") << 0 << "" << true << NotChangedAt0 << 0;
    QTest::addRow("cancelled") << 0 << "5" << false << NotChangedAt0 << 0;
    QTest::addRow("letters keep 7") << 7 << "x" << true
                                    << expected::shownInBox(expected::pauseLengthNotChanged(7)) << 7;
}

// The command opens two boxes one after the other, each blocking until it is closed. The steps
// that answer them are therefore set up beforehand, note what they see, and leave the comparing to
// the code after the command has returned.
void tst_MainForm::pauseLengthCommand()
{
    QFETCH(int, initial);
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QString, message);
    QFETCH(int, waitSec);
    m_state->WaitSec = initial;

    // Filled inside the step and checked outside it, because a failed QCOMPARE returns only from
    // the function it stands in, which there would be the lambda, with the box still open.
    struct {
        QString objectName, title, label, offered, selected, inBox;
        QStringList buttons;
        bool modal = false;
    } input;
    SeenMessage shown;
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
                // The captions are noted in a fixed order, Ok then Cancel, whatever order the
                // platform shows them in, followed by the number of buttons, so that a third one
                // would be noticed.
                for (QDialogButtonBox::StandardButton which :
                     {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
                    input.buttons << (box->button(which) ? box->button(which)->text() : QString());
                input.buttons << QString::number(box->buttons().size());
            }
            auto *edit = dialog->findChild<QLineEdit *>();
            if (!edit)
                return;
            // Read before anything is typed, as the first key replaces the selection.
            input.selected = edit->selectedText();
            // An empty text cannot be typed, so the offered number, all selected, is deleted
            // instead.
            if (typed.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
            else
                typeInto(edit, typed);
            // Taken before the box is closed, and compared with the text typed: the full-width
            // digit must still stand there as entered, to be understood only afterwards.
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

    // Two steps run, no box left over and none unforeseen; without these three checks a box that
    // never came would leave only empty fields to puzzle over.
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
    QCOMPARE(m_state->WaitSec, waitSec);
}

// The text is split at the line breaks and compared as a list, so a failure names the line that
// differs.
void tst_MainForm::aboutBox()
{
    SeenMessage shown;
    ModalDriver script({acceptMessage(shown)});
    action("mn_copyright")->trigger();
    QCOMPARE(script.stepsRun(), 1);
    QCOMPARE(script.leftOpen(), 0);
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(shown.text.split(QLatin1Char('\n')), expected::AboutLines);
    QCOMPARE(shown.icon, QMessageBox::NoIcon);
    QCOMPARE(shown.buttonCount, 1);
    QVERIFY(shown.hasOk);
}

void tst_MainForm::accessibleControls_data()
{
    addDesignRows(isControl);
}

// The spoken name need only contain the word, as it may say more than the screen does: Label3
// shows just 0 but has to be announced with Score 0. The description may not be empty, whatever
// its words.
void tst_MainForm::accessibleControls()
{
    QFETCH(QString, name);
    const QString says = designOf(name).says;
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    QVERIFY2(iface->text(QAccessible::Name).contains(says), qPrintable(iface->text(QAccessible::Name)));
    QVERIFY(!iface->text(QAccessible::Description).isEmpty());
}

// A separator counts as a child with an empty name, so each menu has three children here, in the
// order of its entries.
void tst_MainForm::accessibleMenus()
{
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(m_form->menuBar());
    QVERIFY(bar);
    QVERIFY(!bar->text(QAccessible::Name).isEmpty());
    QCOMPARE(bar->childCount(), 2);
    QCOMPARE(bar->child(0)->text(QAccessible::Name), expected::FileMenu);
    QCOMPARE(bar->child(1)->text(QAccessible::Name), expected::ConfigMenu);

    const std::pair<const char *, QStringList> menus[] = {
        {"mn_file", {expected::OpenItem, "", expected::EndItem}},
        {"mn_config", {expected::PauseLengthItem, "", expected::CopyrightItem}},
    };
    for (const auto &[menuName, items] : menus) {
        auto *menu = control<QMenu>(menuName);
        QVERIFY(menu);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(iface);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        QVERIFY(!iface->text(QAccessible::Description).isEmpty());
        QCOMPARE(iface->childCount(), int(items.size()));
        for (int i = 0; i < int(items.size()); ++i) {
            QCOMPARE(iface->child(i)->text(QAccessible::Name), items.at(i));
            // No access key to announce.
            QVERIFY(iface->child(i)->text(QAccessible::Accelerator).isEmpty());
        }
    }
}

// Plays a drill through two modes and compares what was announced with what Text1 was given. The
// listener is in place before load, and the recording of Text1 starts after it, so the first
// question is heard but not recorded; the lists are compared with that one left out.
void tst_MainForm::messagesAreSpoken()
{
    // A window of its own, so that its first showing is heard too.
    m_form.reset();
    m_state = std::make_unique<DrillState>();
    m_state->DrillFileName = QFile::encodeName(FileName);
    m_state->FileChosen = FileChoice::Chosen;
    m_random.Values = {0.0};
    m_form = std::make_unique<MainForm>(*m_state, m_random, QFile::encodeName(m_dir.path()));
    const QList<QWidget *> notifications =
        m_form->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^announcement\\d$")));
    QVERIFY(!notifications.isEmpty());
    NotificationListener listener(notifications, text1());
    const QList<Spoken> &spoken = listener.spoken;
    QCOMPARE(m_form->load(), LoadOutcome::DrillStarted);
    QVERIFY(spoken.isEmpty()); // nothing is heard of a window not shown
    QStringList shown;         // each text Text1 was given
    // Ties the connection below to this function. The form outlives it, also when a check fails
    // and returns early, and a later change of text would otherwise write into a list that is
    // gone. Declared after the list, it is destroyed before it.
    const QObject whileShownLives;
    connect(text1(), &QPlainTextEdit::textChanged, &whileShownLives, [&shown, this] {
        // An empty Text1 is no message, so clearing the box on the way to a new text is not
        // counted.
        if (!text1()->toPlainText().isEmpty())
            shown.append(text1()->toPlainText());
    });
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The question was set while the window was hidden, so it has to be announced once with the
    // showing, neither lost nor repeated.
    QTRY_COMPARE(spoken.size(), 1);
    QCOMPARE(spoken.first().name, QuestionForm1);
    QCOMPARE(QApplication::focusWidget(), text2());

    // NORMAL: a right answer, then a wrong one with the correct answer and the
    // answer copied from it; the score and progress change on the way.
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), Answer1);
    QTest::keyClick(text2(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    typeInto(text2(), QStringLiteral("x"));
    QTest::keyClick(text2(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QStringLiteral("犬"), 5000);
    // The wrong answer is kept in the box after the pause, so it is cleared before the correct one
    // is typed.
    text2()->clear();
    typeInto(text2(), QStringLiteral("犬"));
    m_random.Fallback = 0.99; // from now on the last question still open
    QTest::keyClick(text2(), Qt::Key_Return);
    const QString question3 = expected::questionForm(QStringLiteral("Capital of France"), 3);
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), question3, 5000);
    // SPEEDY: F3 after the Enter adds the repetition note and asks again; two
    // Enters end the pass.
    QTest::mouseClick(control<QRadioButton>("Option3"), Qt::LeftButton);
    QTest::keyClick(text2(), Qt::Key_Return);
    QTest::keyClick(text2(), Qt::Key_F3);
    QCOMPARE(text1()->toPlainText(), question3 + expected::RepetitionNote);
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), question3, 5000);
    QTest::keyClick(text2(), Qt::Key_Return);
    // Question 3 is done with its point, while question 2 was only copied and is still open, so
    // the draw of 0.99 now lands on it.
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    QTest::keyClick(text2(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(text1()->toPlainText().startsWith(expected::AllTried), 5000);

    QStringList heard;
    for (const Spoken &one : spoken) {
        heard.append(one.name);
        QCOMPARE(one.name, one.text1); // heard as it is shown
        // The keys still go into the answer box (from the first question on,
        // heard as the window appears, before it has the focus).
        if (heard.size() > 1)
            QCOMPARE(one.focus, QStringLiteral("Text2"));
    }
    // The first question, the feedback, question 2, the wrong answer's message, the correct
    // answer, TryNext, question 3, the same with the note, question 3 again, question 2 and the
    // closing text make eleven. Answers revealed in Text2 are not among them.
    QCOMPARE(heard.size(), 11);
    // Only the beginning is compared here; the list of texts given to Text1 covers the rest below.
    QVERIFY2(heard.at(1).startsWith(expected::Right), qPrintable(heard.at(1)));
    QCOMPARE(heard.mid(2, 4), QStringList({QuestionForm2, expected::WrongShowAnswer, QStringLiteral("犬"),
                                           expected::TryNext}));
    QCOMPARE(heard.mid(6, 4),
             QStringList({question3, question3 + expected::RepetitionNote, question3, QuestionForm2}));
    QVERIFY2(heard.at(10).startsWith(expected::AllTried), qPrintable(heard.at(10)));
    // Once each, and nothing else: each text Text1 was given since it is shown.
    QCOMPARE(heard.mid(1), shown);

    // A screen reader that comes late to a message still reads its text, not
    // the next one's: each message has a notification of its own.
    for (qsizetype i = 1; i < spoken.size(); ++i)
        QVERIFY(spoken.at(i).notification != spoken.at(i - 1).notification);
    // Nothing of them shows on the screen or takes a click or the focus.
    for (QWidget *notification : notifications) {
        // The widgets exist only for screen readers: no text, no area to draw or click on, and no
        // place in the Tab order.
        QVERIFY(static_cast<QLabel *>(notification)->text().isEmpty());
        QVERIFY(notification->geometry().isEmpty());
        QCOMPARE(notification->focusPolicy(), Qt::NoFocus);
    }
}

// Creates a QApplication with the widget classes, which the form, its dialogs and the key and
// mouse events of these tests need.
QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
