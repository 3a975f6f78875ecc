// The state side of the pause-length command and the about box: which typed
// texts read as numbers, what each outcome does to WaitSec and the message it
// gives.

#include "engine/drill.h"
#include "engine/menucommands.h"

#include "tests/support/expectedtexts.h"

#include <QTest>

// Checks how typed text becomes a pause length, in two stages. readNumber() is tested alone for
// which texts give a number and which give none; changeWaitSec() is then tested with the current
// length and the typed text, for the new WaitSec and the returned message. It has three outcomes:
// accepted and rounded, out of range, or not a number, and the last two leave WaitSec as it was.
// The input box texts and the about text are compared with the shared expected texts.
class TestMenuCommands : public QObject {
    Q_OBJECT

private slots:
    void init();

    void inputBox();
    void readNumber_data();
    void readNumber();
    void notNumbers_data();
    void notNumbers();
    void changeWaitSec_data();
    void changeWaitSec();
    void aboutText();

private:
    DrillState state;
};

namespace {
QString accepted(int seconds)
{
    return expected::pauseLengthChanged(seconds);
}
// Names the length that stays in force, so a cancelled change at 6 seconds reports 6.
QString notChanged(int seconds)
{
    return expected::pauseLengthNotChanged(seconds);
}
const QString OutOfRange = expected::PauseLengthOutOfRange;
} // namespace

void TestMenuCommands::init()
{
    // A new state for each function and row, so a WaitSec set by one does not become the starting
    // value of the next.
    state = DrillState();
}

void TestMenuCommands::inputBox()
{
    QCOMPARE(menu::waitSecPrompt(), expected::PauseLengthPrompt);
    QCOMPARE(menu::waitSecTitle(), expected::PauseLengthTitle);
    // The box offers the current length as its default, so the text follows WaitSec: "0" at first,
    // "7" after the change below.
    QCOMPARE(menu::waitSecDefault(state), QStringLiteral("0"));
    menu::changeWaitSec(state, QStringLiteral("7"));
    QCOMPARE(menu::waitSecDefault(state), QStringLiteral("7"));
}

void TestMenuCommands::readNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");

    QTest::addRow("digit") << "3" << 3.0;
    QTest::addRow("decimal") << "2.6" << 2.6;
    QTest::addRow("leading_zeros") << "007" << 7.0;
    QTest::addRow("plus_sign") << "+4" << 4.0;
    QTest::addRow("minus_sign") << "-1" << -1.0;
    // Minus zero compares equal to 0.0, so this row holds for either sign of zero.
    QTest::addRow("minus_zero") << "-0" << 0.0;
    QTest::addRow("point_first") << ".5" << 0.5;
    QTest::addRow("point_last") << "5." << 5.0;
    QTest::addRow("blanks_around") << "  12  " << 12.0;
    QTest::addRow("ideographic_blanks_around") << "\u30003\u3000" << 3.0;
    QTest::addRow("full_width_digits") << "１０" << 10.0;
    QTest::addRow("full_width_sign_and_point") << "－２．５" << -2.5;
    QTest::addRow("full_width_plus") << "＋１" << 1.0;
    // Fifteen digits are the longest number accepted here. The sixteen digits among the refused
    // texts would still fit a double exactly, so that refusal is a limit of the reader and not of
    // the type.
    QTest::addRow("fifteen_digits") << "123456789012345" << 123456789012345.0;
}

void TestMenuCommands::readNumber()
{
    QFETCH(QString, typed);
    QFETCH(double, value);

    // Whether there is a value is checked before it is read: QVERIFY leaves the function on
    // failure, so the empty optional is not dereferenced.
    const std::optional<double> read = menu::readNumber(typed);
    QVERIFY(read.has_value());
    QCOMPARE(*read, value);
}

void TestMenuCommands::notNumbers_data()
{
    QTest::addColumn<QString>("typed");

    QTest::addRow("empty_as_after_cancel") << "";
    QTest::addRow("only_blanks") << "  \u3000";
    QTest::addRow("letters") << "abc";
    QTest::addRow("digit_and_letter") << "3a";
    QTest::addRow("unit_after") << "3秒";
    QTest::addRow("exponent") << "1e3";
    QTest::addRow("hex") << "0x5";
    QTest::addRow("inf") << "inf";
    QTest::addRow("nan") << "nan";
    QTest::addRow("sign_only") << "-";
    QTest::addRow("point_only") << ".";
    QTest::addRow("two_signs") << "--1";
    QTest::addRow("two_points") << "1.2.3";
    QTest::addRow("blank_inside") << "1 2";
    QTest::addRow("blank_after_sign") << "- 1";
    QTest::addRow("comma_decimal") << "2,5";
    // Unicode gives this character a digit value, but it is not a decimal digit, unlike the
    // full-width digits that are accepted.
    QTest::addRow("circled_digit") << "③";
    QTest::addRow("sixteen_digits") << "1234567890123456";
    QTest::addRow("twenty_full_width_digits") << "１２３４５６７８９０１２３４５６７８９０";
    QTest::addRow("thirty_digits") << "123456789012345678901234567890";
}

void TestMenuCommands::notNumbers()
{
    QFETCH(QString, typed);
    QVERIFY(!menu::readNumber(typed).has_value());
}

void TestMenuCommands::changeWaitSec_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("message");

    QTest::addRow("three") << 0 << "3" << 3 << accepted(3);
    QTest::addRow("rounds_up") << 0 << "2.6" << 3 << accepted(3);
    // An exact half goes up to 3; rounding halves to the even neighbour would give 2.
    QTest::addRow("half_away_from_zero") << 0 << "2.5" << 3 << accepted(3);
    QTest::addRow("rounds_down") << 5 << "0.4" << 0 << accepted(0);
    QTest::addRow("zero") << 4 << "0" << 0 << accepted(0);
    QTest::addRow("minus_zero_is_zero") << 4 << "-0" << 0 << accepted(0);
    QTest::addRow("ten_accepted") << 0 << "10" << 10 << accepted(10);
    QTest::addRow("just_below_ten_rounds_to_ten") << 0 << "9.6" << 10 << accepted(10);
    QTest::addRow("full_width") << 0 << "\u3000５\u3000" << 5 << accepted(5);
    QTest::addRow("above_ten") << 2 << "12" << 2 << OutOfRange;
    // The range is checked on the typed number, before rounding: 10.1 would round to 10 and -0.4
    // to 0, yet both are refused, while 9.6 lies within the range and becomes 10.
    QTest::addRow("just_above_ten") << 2 << "10.1" << 2 << OutOfRange;
    QTest::addRow("negative") << 2 << "-1" << 2 << OutOfRange;
    QTest::addRow("small_negative") << 2 << "-0.4" << 2 << OutOfRange;
    // Fifteen digits still read as a number, so this gets the out-of-range message, whereas the
    // twenty digits below count as no number.
    QTest::addRow("huge") << 2 << "999999999999999" << 2 << OutOfRange;
    QTest::addRow("letters_zero") << 0 << "abc" << 0 << notChanged(0);
    QTest::addRow("cancelled") << 6 << "" << 6 << notChanged(6);
    QTest::addRow("exponent") << 6 << "1e0" << 6 << notChanged(6);
    QTest::addRow("too_many_digits") << 6 << "１２３４５６７８９０１２３４５６７８９０" << 6 << notChanged(6);
}

void TestMenuCommands::changeWaitSec()
{
    QFETCH(int, before);
    QFETCH(QString, typed);
    QFETCH(int, after);
    QFETCH(QString, message);

    state.WaitSec = before;
    QCOMPARE(menu::changeWaitSec(state, typed), message);
    QCOMPARE(state.WaitSec, after);
}

void TestMenuCommands::aboutText()
{
    const QString text = menu::aboutText();
    QCOMPARE(text, expected::about());
    const QStringList lines = text.split(QChar(13));
    // Character 13, a carriage return, is the only line break: four of them make five lines, the
    // third one blank, and there is no line feed.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(2).isEmpty());
    QVERIFY(!text.contains(QChar(10)));
}

QTEST_GUILESS_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
