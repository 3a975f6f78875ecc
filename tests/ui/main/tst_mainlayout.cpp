// The drill window's layout as plain twips arithmetic: the resize step and
// Arrange, without a window.

#include "ui/main/mainlayout.h"

#include <QTest>

using C = MainLayout::Control;
// Lets the enum travel through the QVariant-based test tables, both alone and inside a QList. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(MainLayout::Control)

namespace {

// The controls below the two text boxes. Label1 leads the row, and its width shifts the rest.
const C BottomRow[] = {C::Label1, C::Label2,  C::Label3,  C::Label4,  C::Label5,   C::Label6,
                       C::Label7, C::Option1, C::Option2, C::Option3, C::Command2, C::Command3};

// The edge just past the rectangle, y plus height. QRect::bottom() is one less, which would put
// each sum here off by one twip.
int bottomOf(const QRect &r)
{
    return r.y() + r.height();
}

// The edge just past the right side, for the same reason as bottomOf.
int rightOf(const QRect &r)
{
    return r.x() + r.width();
}

} // namespace

// Checks MainLayout by numbers alone. The tests set a size through resize() or a width through the
// rect table followed by arrange(), then compare rectangles. Vertical places come from the client
// height, text box widths from the outer width, and the row's left edges from the widths of the
// controls that lead each column. All values are twips.
class tst_MainLayout : public QObject {
    Q_OBJECT

private slots:
    void designValues_data();
    void designValues();
    void clientArea3000_data();
    void clientArea3000();
    void arrangeWithDesignWidths_data();
    void arrangeWithDesignWidths();
    void rowEndsAtLabel1PlusConstant();
    void minimumOuterHeight();
    void widening();
    void counterGrowsByADigit();
    void leftEdgesFollowHeadings_data();
    void leftEdgesFollowHeadings();
    void neverNegative_data();
    void neverNegative();
    void oneRunEqualsAnyHistory();
};

// The rectangles a new MainLayout holds before any resize or arrange. They differ from what
// arrange() gives: Label6 starts at 1200 here and at 955 afterwards.
void tst_MainLayout::designValues_data()
{
    QTest::addColumn<C>("control");
    QTest::addColumn<QRect>("twips");
    QTest::addRow("Text1") << C::Text1 << QRect(120, 120, 9255, 1935);
    QTest::addRow("Text2") << C::Text2 << QRect(120, 2160, 9255, 495);
    QTest::addRow("Label1") << C::Label1 << QRect(240, 2880, 855, 540);
    QTest::addRow("Label6") << C::Label6 << QRect(1200, 2880, 2415, 255);
    QTest::addRow("Label7") << C::Label7 << QRect(1200, 3120, 2415, 375);
    QTest::addRow("Label2") << C::Label2 << QRect(3600, 2880, 1335, 255);
    QTest::addRow("Label3") << C::Label3 << QRect(3600, 3120, 1335, 375);
    QTest::addRow("Label5") << C::Label5 << QRect(4680, 2880, 1335, 255);
    QTest::addRow("Label4") << C::Label4 << QRect(4680, 3120, 1335, 375);
    QTest::addRow("Option1") << C::Option1 << QRect(6000, 2880, 1575, 285);
    QTest::addRow("Option2") << C::Option2 << QRect(6000, 3120, 1575, 285);
    QTest::addRow("Option3") << C::Option3 << QRect(6000, 3360, 1575, 300);
    QTest::addRow("Command2") << C::Command2 << QRect(7800, 2880, 735, 615);
    QTest::addRow("Command3") << C::Command3 << QRect(8640, 2880, 735, 615);
}

void tst_MainLayout::designValues()
{
    QFETCH(C, control);
    QFETCH(QRect, twips);
    QCOMPARE(MainLayout().rect[control], twips);
}

// Worked from the client height: Text1 is 3000 - 1500 = 1500 high, Text2 starts at 120 + 1500 + 50
// = 1670 and ends at 1670 + 495 = 2165. Option1 starts right there, the labels and buttons 50
// lower at 2215. Label3 and Label4 follow at 2215 + 255 = 2470, Option2 at 2165 + 285 = 2450 and
// Option3 at 2735.
void tst_MainLayout::clientArea3000_data()
{
    QTest::addColumn<C>("control");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("height");
    QTest::addRow("Text1") << C::Text1 << 120 << 1500;
    QTest::addRow("Text2") << C::Text2 << 1670 << 495;
    QTest::addRow("Label1") << C::Label1 << 2215 << 540;
    QTest::addRow("Label2") << C::Label2 << 2215 << 255;
    QTest::addRow("Label5") << C::Label5 << 2215 << 255;
    QTest::addRow("Label6") << C::Label6 << 2215 << 255;
    QTest::addRow("Command2") << C::Command2 << 2215 << 615;
    QTest::addRow("Command3") << C::Command3 << 2215 << 615;
    QTest::addRow("Label3") << C::Label3 << 2470 << 375;
    QTest::addRow("Label4") << C::Label4 << 2470 << 375;
    // Below the bottom of Label6, so 50 twips lower than Label3 and Label4.
    QTest::addRow("Label7") << C::Label7 << 2520 << 375;
    QTest::addRow("Option1") << C::Option1 << 2165 << 285;
    QTest::addRow("Option2") << C::Option2 << 2450 << 285;
    QTest::addRow("Option3") << C::Option3 << 2735 << 300;
}

void tst_MainLayout::clientArea3000()
{
    QFETCH(C, control);
    QFETCH(int, top);
    QFETCH(int, height);
    MainLayout layout;
    layout.resize(10245, 3000);
    QCOMPARE(layout.rect[control].y(), top);
    QCOMPARE(layout.rect[control].height(), height);
    QCOMPARE(bottomOf(layout.rect[C::Text2]), 2165);
    // The text boxes keep their left edge.
    QCOMPARE(layout.rect[C::Text1].x(), 120);
    QCOMPARE(layout.rect[C::Text2].x(), 120);
}

// Each column starts a gap after the one before: 50 + 855 + 50 = 955 for Label6, then 955 + 2415 +
// 50 = 3420 for Label2. The gap before each button is 150 instead of 50, so Command2 is at 6190 +
// 1575 + 150 = 7915.
void tst_MainLayout::arrangeWithDesignWidths_data()
{
    QTest::addColumn<C>("control");
    QTest::addColumn<int>("left");
    QTest::addRow("Label1") << C::Label1 << 50;
    QTest::addRow("Label6") << C::Label6 << 955;
    QTest::addRow("Label7") << C::Label7 << 955;
    QTest::addRow("Label2") << C::Label2 << 3420;
    QTest::addRow("Label3") << C::Label3 << 3420;
    QTest::addRow("Label4") << C::Label4 << 4805;
    QTest::addRow("Label5") << C::Label5 << 4805;
    QTest::addRow("Option1") << C::Option1 << 6190;
    QTest::addRow("Option2") << C::Option2 << 6190;
    QTest::addRow("Option3") << C::Option3 << 6190;
    QTest::addRow("Command2") << C::Command2 << 7915;
    QTest::addRow("Command3") << C::Command3 << 8800;
}

void tst_MainLayout::arrangeWithDesignWidths()
{
    QFETCH(C, control);
    QFETCH(int, left);
    MainLayout layout;
    layout.arrange();
    QCOMPARE(layout.rect[control].x(), left);

    // The resize step ends with the same Arrange.
    MainLayout resized;
    resized.resize(10245, 3435);
    QCOMPARE(resized.rect[control].x(), left);
}

// With Label1 at 50, the other widths and gaps of the row add up to 8680, so the right end depends
// on Label1's width alone. At the design width of 855 the row ends at 8800 + 735 = 9535.
void tst_MainLayout::rowEndsAtLabel1PlusConstant()
{
    for (int width : {0, 420, 855, 1290, 3000}) {
        MainLayout layout;
        layout.rect[C::Label1].setWidth(width);
        layout.arrange();
        QCOMPARE(rightOf(layout.rect[C::Command3]), width + 8680);
    }
}

void tst_MainLayout::minimumOuterHeight()
{
    QCOMPARE(MainLayout::MinOuterHeight, 2700);

    // The design window has 255 twips of frame, caption and menu bar around a
    // client area of 3435; at the minimum outer height that leaves 2445.
    MainLayout layout;
    layout.resize(10245, 2700 - 255);
    // 2445 - 1500 = 945, so Text2 starts at 120 + 945 + 50 = 1115 and ends at 1610, where the
    // option buttons begin.
    QCOMPARE(layout.rect[C::Text1].height(), 945);
    QCOMPARE(layout.rect[C::Text2].y(), 1115);
    QCOMPARE(layout.rect[C::Option1].y(), 1610);
    QCOMPARE(layout.rect[C::Label7].y(), 1660 + 255 + 50);
}

// An outer width larger by 1000 goes entirely to the two text boxes, from 9885 to 10885; the
// bottom row stays where it was.
void tst_MainLayout::widening()
{
    MainLayout before;
    before.resize(10245, 3435);
    MainLayout after;
    after.resize(11245, 3435);

    QCOMPARE(after.rect[C::Text1].width(), before.rect[C::Text1].width() + 1000);
    QCOMPARE(after.rect[C::Text2].width(), before.rect[C::Text2].width() + 1000);
    QCOMPARE(after.rect[C::Text1].topLeft(), before.rect[C::Text1].topLeft());
    QCOMPARE(after.rect[C::Text2].topLeft(), before.rect[C::Text2].topLeft());
    QCOMPARE(after.rect[C::Text1].height(), before.rect[C::Text1].height());
    for (C control : BottomRow)
        QCOMPARE(after.rect[control], before.rect[control]);
}

void tst_MainLayout::counterGrowsByADigit()
{
    // Widths of "Q.9" and "Q.10" as a 24-point serif face measures them.
    const int widthQ9 = 705;
    const int widthQ10 = 945;

    MainLayout layout;
    layout.resize(10245, 3435);
    layout.rect[C::Label1].setWidth(widthQ9);
    layout.arrange();
    // A copy of all the rectangles, so the next arrange() cannot change what is compared against.
    const auto before = layout.rect;

    layout.rect[C::Label1].setWidth(widthQ10);
    layout.arrange();

    QCOMPARE(layout.rect[C::Label1].x(), 50);
    for (C control : BottomRow) {
        if (control == C::Label1)
            continue;
        // The shift is the difference in counter width, 945 - 705 = 240 twips, for the whole rest
        // of the row.
        QCOMPARE(layout.rect[control].x(), before[control].x() + widthQ10 - widthQ9);
        QCOMPARE(layout.rect[control].y(), before[control].y());
        QCOMPARE(layout.rect[control].size(), before[control].size());
    }
    QCOMPARE(layout.rect[C::Text1], before[C::Text1]);
    QCOMPARE(layout.rect[C::Text2], before[C::Text2]);
}

// Names the control made wider and those that must move. Where two labels share a column, Label6,
// Label2 and Label4 set the start of the next column; Option1 does so for the three options.
// Widening Label7, Label3, Label5, Option2 or Option3 moves nothing.
void tst_MainLayout::leftEdgesFollowHeadings_data()
{
    QTest::addColumn<C>("widened");
    QTest::addColumn<QList<C>>("moved");
    const QList<C> afterLabel6 = {C::Label2,  C::Label3,  C::Label4,   C::Label5,  C::Option1,
                                  C::Option2, C::Option3, C::Command2, C::Command3};
    const QList<C> afterLabel2 = {C::Label4,  C::Label5,   C::Option1, C::Option2,
                                  C::Option3, C::Command2, C::Command3};
    const QList<C> afterLabel4 = {C::Option1, C::Option2, C::Option3, C::Command2, C::Command3};
    QTest::addRow("Label6 wider") << C::Label6 << afterLabel6;
    QTest::addRow("Label7 wider") << C::Label7 << QList<C>();
    QTest::addRow("Label2 wider") << C::Label2 << afterLabel2;
    QTest::addRow("Label3 wider") << C::Label3 << QList<C>();
    QTest::addRow("Label4 wider") << C::Label4 << afterLabel4;
    QTest::addRow("Label5 wider") << C::Label5 << QList<C>();
    QTest::addRow("Option1 wider") << C::Option1 << QList<C>{C::Command2, C::Command3};
    QTest::addRow("Option2 wider") << C::Option2 << QList<C>();
    QTest::addRow("Option3 wider") << C::Option3 << QList<C>();
    QTest::addRow("Command2 wider") << C::Command2 << QList<C>{C::Command3};
    QTest::addRow("Command3 wider") << C::Command3 << QList<C>();
}

void tst_MainLayout::leftEdgesFollowHeadings()
{
    QFETCH(C, widened);
    QFETCH(QList<C>, moved);
    constexpr int growth = 500;

    MainLayout layout;
    layout.resize(10245, 3435);
    const auto before = layout.rect;
    layout.rect[widened].setWidth(layout.rect[widened].width() + growth);
    layout.arrange();

    for (C control : BottomRow) {
        const int shift = moved.contains(control) ? growth : 0;
        QCOMPARE(layout.rect[control].x(), before[control].x() + shift);
    }
}

// Sizes around the point where a text box runs out of room: 360 twips of width and 1500 of height
// are taken off, so 359 and 1499 would give -1 without a lower limit of 0.
void tst_MainLayout::neverNegative_data()
{
    QTest::addColumn<int>("outerWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::addRow("nothing") << 0 << 0;
    QTest::addRow("minimised") << 2400 << 0;
    QTest::addRow("narrower than the margins") << 359 << 3435;
    QTest::addRow("exactly the margins") << 360 << 1500;
    QTest::addRow("lower than the bottom row") << 10245 << 1499;
    QTest::addRow("negative input") << -600 << -900;
}

void tst_MainLayout::neverNegative()
{
    QFETCH(int, outerWidth);
    QFETCH(int, clientHeight);
    MainLayout layout;
    layout.resize(outerWidth, clientHeight);
    for (std::size_t i = 0; i < MainLayout::ControlCount; ++i) {
        QVERIFY2(layout.rect[i].width() >= 0, qPrintable(QString::number(i)));
        QVERIFY2(layout.rect[i].height() >= 0, qPrintable(QString::number(i)));
    }
    QCOMPARE(layout.rect[C::Text1].width(), std::max(0, outerWidth - 360));
    QCOMPARE(layout.rect[C::Text1].height(), std::max(0, clientHeight - 1500));
    QCOMPARE(layout.rect[C::Text2].width(), std::max(0, outerWidth - 360));
    // The row stays below the answer box however small the window.
    QCOMPARE(layout.rect[C::Text2].y(), 120 + layout.rect[C::Text1].height() + 50);
    QCOMPARE(layout.rect[C::Option1].y(), bottomOf(layout.rect[C::Text2]));
}

// Guards against a resize step that works from the previous rectangles instead of the given size.
// Such a step would drift over the small, the large and the repeated sizes used here.
void tst_MainLayout::oneRunEqualsAnyHistory()
{
    // A resize that comes back as a second event must give the same layout as
    // one run at the final size, whatever ran before.
    MainLayout fresh;
    fresh.resize(10245, 2445);

    MainLayout history;
    history.resize(4000, 900);
    history.resize(20000, 9000);
    history.resize(10245, 2445);
    history.resize(10245, 2445);
    for (std::size_t i = 0; i < MainLayout::ControlCount; ++i)
        QCOMPARE(history.rect[i], fresh.rect[i]);
}

// No application object is made, since the layout is arithmetic on QRect and needs no window or
// event loop.
QTEST_APPLESS_MAIN(tst_MainLayout)
#include "tst_mainlayout.moc"
