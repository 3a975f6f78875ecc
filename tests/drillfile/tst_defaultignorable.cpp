// The one table of default-ignorable code points, which the shown names, the
// answer comparison and the tests' own checks all use, held against Unicode's
// data as Debian ships it, code point by code point.

#include "drillfile/defaultignorable.h"

#include <QFile>
#include <QTest>

#include <vector>

class TestDefaultIgnorable : public QObject {
    Q_OBJECT

private slots:
    void tableIsUnicodes();
};

void TestDefaultIgnorable::tableIsUnicodes()
{
    QFile file(QStringLiteral("/usr/share/unicode/DerivedCoreProperties.txt"));
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("Debian's unicode-data is not installed");
    constexpr char32_t CodePoints = 0x110000;
    std::vector<bool> listed(CodePoints);
    int ranges = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // "200B..200F    ; Default_Ignorable_Code_Point # Cf   [5] ZERO WIDTH SPACE..."
        const qsizetype hash = line.indexOf('#');
        const QList<QByteArray> fields = (hash < 0 ? line : line.left(hash)).split(';');
        if (fields.size() != 2 || fields[1].trimmed() != "Default_Ignorable_Code_Point")
            continue;
        const QList<QByteArray> bounds = fields[0].trimmed().split('.');
        bool firstRead = false, lastRead = false;
        const uint first = bounds.first().toUInt(&firstRead, 16);
        const uint last = bounds.last().toUInt(&lastRead, 16);
        QVERIFY2(firstRead && lastRead && first <= last && last < CodePoints, line.constData());
        for (uint c = first; c <= last; ++c)
            listed[c] = true;
        ++ranges;
    }
    // Unicode 15 writes the property in 27 lines.
    QCOMPARE(ranges, 27);
    for (char32_t c = 0; c < CodePoints; ++c) {
        if (drillfile::isDefaultIgnorable(c) != listed[c])
            QFAIL(qPrintable(QStringLiteral("U+%1 is %2 in the table")
                                 .arg(uint(c), 4, 16, QLatin1Char('0'))
                                 .arg(listed[c] ? QStringLiteral("missing") : QStringLiteral("wrongly"))));
    }
}

QTEST_APPLESS_MAIN(TestDefaultIgnorable)

#include "tst_defaultignorable.moc"
