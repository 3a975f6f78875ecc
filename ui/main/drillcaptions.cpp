#include "ui/main/drillcaptions.h"

namespace drillcaption {

namespace {

QString askedCountPrefix()
{
    return QStringLiteral("Q.");
}

QString progressSeparator()
{
    return QStringLiteral(" / ");
}

QString percentSign()
{
    return QStringLiteral("%");
}

QString noneDoneOf()
{
    return QStringLiteral("0 / ");
}

} // namespace

QString askedCount(int asked)
{
    return askedCountPrefix() + QString::number(asked);
}

QString score(qint64 score)
{
    return QString::number(score);
}

QString elapsedSeconds(int seconds)
{
    return QString::number(seconds);
}

QString progress(int done, int total)
{
    // Hundredths rounded half up in whole numbers, so 2 of 3 reads 66.67
    // without a binary fraction in between.
    qint64 hundredths = 0;
    if (total > 0)
        hundredths = (qint64(done) * 20000 + total) / (2 * qint64(total));
    // The pattern "0.00": at least one digit before the point, two after it.
    const QString fraction = QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return QString::number(done) + progressSeparator() + QString::number(total) + progressSeparator()
           + QString::number(hundredths / 100) + QLatin1Char('.') + fraction + percentSign();
}

QString questionCount(int total)
{
    return noneDoneOf() + QString::number(total);
}

} // namespace drillcaption
