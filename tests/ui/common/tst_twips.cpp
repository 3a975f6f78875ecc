// Twips to pixels on screens whose logical DPI differs between the axes: x and
// width follow the horizontal DPI, y and height the vertical one.

#include "ui/common/twips.h"
#include "ui/common/windowplacement.h"

#include <QTest>

#include <cmath>

// Checks the conversion of twips to pixels and back, and the fitting of a rectangle into an area,
// against worked results. Qt Test runs each test function once per row of the table its `_data`
// partner fills, and the columns are fetched by name, so names and types must agree in both. DPI
// and areas come in as plain values, so no row depends on the machine's screen.
class tst_Twips : public QObject {
    Q_OBJECT
private slots:
    void rectangleTakesEachAxisItsOwnDpi_data();
    void rectangleTakesEachAxisItsOwnDpi();
    void backToTwipsWithinHalfAPixel_data();
    void backToTwipsWithinHalfAPixel();
    void keptInsideTheArea_data();
    void keptInsideTheArea();
};

void tst_Twips::rectangleTakesEachAxisItsOwnDpi_data()
{
    QTest::addColumn<double>("dpiX");
    QTest::addColumn<double>("dpiY");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QRect>("pixels");

    const QRect prompt(120, 120, 3495, 375);         // SELECTFILE's Label1
    const QRect drillWindow(930, 2235, 10245, 3690); // MAINFORM's outer rectangle
    // Pixels are twips times DPI over 1440: at 96 DPI, 3495 / 15 = 233.
    QTest::addRow("prompt_96_96") << 96.0 << 96.0 << prompt << QRect(8, 8, 233, 25);
    QTest::addRow("prompt_96_144") << 96.0 << 144.0 << prompt << QRect(8, 12, 233, 38);
    QTest::addRow("prompt_144_96") << 144.0 << 96.0 << prompt << QRect(12, 8, 350, 25);
    QTest::addRow("prompt_120_72") << 120.0 << 72.0 << prompt << QRect(10, 6, 291, 19);
    QTest::addRow("window_96_144") << 96.0 << 144.0 << drillWindow << QRect(62, 224, 683, 369);
    // Halves round up: 10245 twips at 144 DPI are 1024.5 pixels, hence 1025.
    QTest::addRow("window_144_96") << 144.0 << 96.0 << drillWindow << QRect(93, 149, 1025, 246);
    // Width is converted by itself, not as the distance between rounded edges: 853.75 gives 854,
    // while edges at 78 and 931 would give 853.
    QTest::addRow("window_120_72") << 120.0 << 72.0 << drillWindow << QRect(78, 112, 854, 185);
}

void tst_Twips::rectangleTakesEachAxisItsOwnDpi()
{
    QFETCH(double, dpiX);
    QFETCH(double, dpiY);
    QFETCH(QRect, twips);
    QFETCH(QRect, pixels);
    QCOMPARE(ui::twipsToPixels(twips, dpiX, dpiY), pixels);
}

void tst_Twips::backToTwipsWithinHalfAPixel_data()
{
    QTest::addColumn<double>("dpi");
    for (const double dpi : {72.0, 96.0, 120.0, 144.0, 192.0})
        QTest::addRow("%g", dpi) << dpi;
}

void tst_Twips::backToTwipsWithinHalfAPixel()
{
    QFETCH(double, dpi);
    // Rounding to a whole pixel loses at most half of one, 7.5 twips at 96 DPI; the 0.5 added
    // below allows for rounding back to whole twips.
    const double halfPixelInTwips = 1440.0 / dpi / 2.0;
    // A step of 7 falls out of line with the pixel size at each DPI listed, so the samples hit
    // varied fractions of a pixel.
    for (int twips = 0; twips <= 12000; twips += 7) {
        const int back = ui::pixelsToTwips(ui::twipsToPixels(twips, dpi), dpi);
        QVERIFY2(std::abs(back - twips) <= halfPixelInTwips + 0.5,
                 qPrintable(QStringLiteral("%1 twips came back as %2").arg(twips).arg(back)));
    }
}

void tst_Twips::keptInsideTheArea_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("kept");

    const QRect screen(0, 0, 731, 585); // 1280x1024 at 168 dpi, in logical pixels
    QTest::addRow("fits: stays") << QRect(62, 149, 600, 246) << screen << QRect(62, 149, 600, 246);
    QTest::addRow("fits exactly: stays") << QRect(0, 0, 731, 585) << screen << QRect(0, 0, 731, 585);
    // The right edge would be 62 + 683 = 745, 14 past 731, so x drops to 48.
    QTest::addRow("past the right edge: moves left")
        << QRect(62, 149, 683, 246) << screen << QRect(48, 149, 683, 246);
    QTest::addRow("past the bottom: moves up")
        << QRect(62, 500, 600, 246) << screen << QRect(62, 339, 600, 246);
    QTest::addRow("left of and above the area: moves in")
        << QRect(-40, -10, 300, 200) << QRect(100, 30, 700, 500) << QRect(100, 30, 300, 200);
    QTest::addRow("wider than the area: as wide, at its left")
        << QRect(62, 149, 800, 246) << screen << QRect(0, 149, 731, 246);
    QTest::addRow("taller than the area: as tall, at its top")
        << QRect(62, 149, 300, 700) << screen << QRect(62, 0, 300, 585);
    // Both axes move at once: x to 731 - 683 = 48, y to the area's top.
    QTest::addRow("a panel at the top: below it")
        << QRect(62, 10, 683, 246) << QRect(0, 28, 731, 557) << QRect(48, 28, 683, 246);
    QTest::addRow("a second screen to the right")
        << QRect(1300, 100, 683, 246) << QRect(1280, 0, 1024, 768) << QRect(1300, 100, 683, 246);
    // An empty area means unknown, so the rectangle must not shrink to nothing.
    QTest::addRow("no area known: stays") << QRect(62, 149, 683, 246) << QRect() << QRect(62, 149, 683, 246);
}

void tst_Twips::keptInsideTheArea()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, area);
    QFETCH(QRect, kept);
    QCOMPARE(ui::keptInside(rect, area), kept);
}

QTEST_GUILESS_MAIN(tst_Twips)
#include "tst_twips.moc"
