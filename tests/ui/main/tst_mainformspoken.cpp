// The drill's messages told to a screen reader as they appear.

#include "tests/ui/main/mainformfixture.h"

namespace {

using namespace mainformtest;

// What a screen reader hears of the drill: a notification each time one
// appears, with its name, what Text1 shows and which widget has the focus
// then, and whether its window was active. (A platform with accessibility turned on tells a screen reader of
// each appearance; the offscreen one has none to turn on.)
struct Spoken {
    const QObject *notification;
    QString name;
    QString text1;
    QString focus;
    bool active;
};

// Listens to every window of the program, from before the drill window is
// created, so that what its load step says is heard too.
class NotificationListener final : public QObject {
public:
    NotificationListener() { qApp->installEventFilter(this); }
    ~NotificationListener() override { qApp->removeEventFilter(this); }
    NotificationListener(const NotificationListener &) = delete;
    NotificationListener &operator=(const NotificationListener &) = delete;
    QList<Spoken> spoken;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        static const QRegularExpression name(QStringLiteral("^announcement\\d$"));
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && name.match(watched->objectName()).hasMatch()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(watched);
            const auto *text1 = static_cast<QWidget *>(watched)->window()->findChild<QPlainTextEdit *>(
                QStringLiteral("Text1"));
            if (iface && iface->role() == QAccessible::Notification) {
                const QWidget *focus = QApplication::focusWidget();
                spoken.append({watched, iface->text(QAccessible::Name),
                               text1 ? text1->toPlainText() : QString(),
                               focus ? focus->objectName() : QString(),
                               static_cast<QWidget *>(watched)->isActiveWindow()});
            }
        }
        return false;
    }
};

} // namespace

using namespace mainformtest;

class tst_MainFormSpoken : public MainFormFixture {
    Q_OBJECT

private slots:
    void messagesAreSpoken();
};

void tst_MainFormSpoken::messagesAreSpoken()
{
    // A window of its own, so that its first showing is heard too.
    m_random.Values = {0.0};
    NotificationListener listener;
    const QList<Spoken> &spoken = listener.spoken;
    m_form = loadForm(QFile::encodeName(FileName));
    QVERIFY(m_form);
    const QList<QWidget *> notifications =
        m_form->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^announcement\\d$")));
    QVERIFY(!notifications.isEmpty());
    QVERIFY(spoken.isEmpty()); // nothing is heard of a window not shown
    QStringList shown;         // each text Text1 was given
    const QObject whileShownLives;
    connect(text1(), &QPlainTextEdit::textChanged, &whileShownLives, [&shown, this] {
        if (!text1()->toPlainText().isEmpty())
            shown.append(text1()->toPlainText());
    });
    m_form->show();
    // Not as the window appears: a screen reader introduces it as it becomes
    // active, and the window left behind stops what is being said then.
    QVERIFY(spoken.isEmpty());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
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
    QTRY_COMPARE_WITH_TIMEOUT(text1()->toPlainText(), QuestionForm2, 5000);
    QTest::keyClick(text2(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(text1()->toPlainText().startsWith(expected::AllTried), 5000);

    QStringList heard;
    for (const Spoken &one : spoken) {
        heard.append(one.name);
        QCOMPARE(one.name, one.text1); // heard as it is shown
        // In the active window, the keys in the answer box, from the first
        // question on.
        QCOMPARE(one.focus, QStringLiteral("Text2"));
        QVERIFY(one.active);
    }
    QCOMPARE(heard.size(), 11);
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
        QVERIFY(static_cast<QLabel *>(notification)->text().isEmpty());
        QVERIFY(notification->geometry().isEmpty());
        QCOMPARE(notification->focusPolicy(), Qt::NoFocus);
    }
}

QTEST_MAIN(tst_MainFormSpoken)
#include "tst_mainformspoken.moc"
