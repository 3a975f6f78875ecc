// Telling the repeats of a held key from new presses: by Qt's flag, by the
// server time the two events of a repeat share, and, where the server time is
// lost on the way (0), by how soon the press follows the release of its key
// on the program's own clock.

#include "ui/common/keyrepeats.h"

#include <QKeyEvent>
#include <QTest>

namespace {

struct Key {
    QEvent::Type type;
    Qt::Key key;
    quint64 serverTime; // 0: lost
    bool flagged;       // QKeyEvent::isAutoRepeat()
    qint64 clock;       // the program's clock when it arrives, in ms
};

Key press(Qt::Key key, quint64 serverTime, qint64 clock, bool flagged = false)
{
    return {QEvent::KeyPress, key, serverTime, flagged, clock};
}
Key release(Qt::Key key, quint64 serverTime, qint64 clock, bool flagged = false)
{
    return {QEvent::KeyRelease, key, serverTime, flagged, clock};
}

} // namespace

Q_DECLARE_METATYPE(QList<Key>)

class tst_KeyRepeats : public QObject {
    Q_OBJECT
private slots:
    void lastPressIsARepeatOrNot_data();
    void lastPressIsARepeatOrNot();
};

void tst_KeyRepeats::lastPressIsARepeatOrNot_data()
{
    QTest::addColumn<QList<Key>>("keys");
    QTest::addColumn<bool>("repeat");

    constexpr qint64 Gap = ui::KeyRepeats::RepeatGapMs;
    const Qt::Key Return = Qt::Key_Return;
    QTest::addRow("first press") << QList<Key>{press(Return, 0, 1000)} << false;
    QTest::addRow("flagged by Qt") << QList<Key>{press(Return, 500, 1000), release(Return, 540, 1040, true),
                                                 press(Return, 540, 1040, true)}
                                   << true;
    QTest::addRow("unflagged, one server time")
        << QList<Key>{press(Return, 500, 1000), release(Return, 540, 1040), press(Return, 540, 1040)} << true;
    // The server time decides while there is one, however the events were
    // delayed on their way.
    QTest::addRow("unflagged, one server time, delayed between")
        << QList<Key>{release(Return, 540, 1000), press(Return, 540, 1000 + 3 * Gap)} << true;
    QTest::addRow("new press, server times apart, at once")
        << QList<Key>{release(Return, 540, 1000), press(Return, 541, 1000)} << false;
    QTest::addRow("no server time, press at once")
        << QList<Key>{press(Return, 0, 1000), release(Return, 0, 1040), press(Return, 0, 1040)} << true;
    QTest::addRow("no server time, press just within the gap")
        << QList<Key>{release(Return, 0, 1000), press(Return, 0, 1000 + Gap - 1)} << true;
    QTest::addRow("no server time, press after the gap")
        << QList<Key>{release(Return, 0, 1000), press(Return, 0, 1000 + Gap)} << false;
    // Either event may have lost it.
    QTest::addRow("release without server time, press at once")
        << QList<Key>{release(Return, 0, 1000), press(Return, 540, 1001)} << true;
    QTest::addRow("press without server time, at once")
        << QList<Key>{release(Return, 540, 1000), press(Return, 0, 1001)} << true;
    QTest::addRow("press without server time, after the gap")
        << QList<Key>{release(Return, 540, 1000), press(Return, 0, 1000 + 2 * Gap)} << false;
    // Only the release of the same key counts.
    QTest::addRow("other key released at once before")
        << QList<Key>{release(Qt::Key_A, 0, 1000), press(Return, 0, 1000)} << false;
    QTest::addRow("other key released at one server time before")
        << QList<Key>{release(Qt::Key_A, 540, 1000), press(Return, 540, 1000)} << false;
    QTest::addRow("held F3 without server time")
        << QList<Key>{press(Qt::Key_F3, 0, 1000), release(Qt::Key_F3, 0, 1660), press(Qt::Key_F3, 0, 1661)}
        << true;
    QTest::addRow("keypad Enter after a Return at once")
        << QList<Key>{release(Return, 0, 1000), press(Qt::Key_Enter, 0, 1000)} << false;
}

void tst_KeyRepeats::lastPressIsARepeatOrNot()
{
    QFETCH(QList<Key>, keys);
    QFETCH(bool, repeat);

    qint64 now = 0;
    ui::KeyRepeats repeats([&now] { return now; });
    bool last = false;
    for (const Key &key : keys) {
        now = key.clock;
        QKeyEvent event(key.type, key.key, Qt::NoModifier, QString(), key.flagged);
        event.setTimestamp(key.serverTime);
        last = repeats.repeats(&event);
        if (key.type == QEvent::KeyRelease)
            QVERIFY2(!last, "a release is never a repeat of its own");
    }
    QCOMPARE(last, repeat);
}

QTEST_MAIN(tst_KeyRepeats)
#include "tst_keyrepeats.moc"
