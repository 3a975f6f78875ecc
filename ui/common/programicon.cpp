#include "ui/common/programicon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <iterator>
#include <memory>

namespace ui {

QPixmap programIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);

    // Same picture as data/velkaro.svg, in units of a 256-pixel icon.
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);
    painter.translate(128, 128);
    const QColor yellow(255, 255, 0);

    constexpr int rays = 12;
    const double halfWidth = qDegreesToRadians(9.0);
    QPainterPath rayPath;
    for (int i = 0; i < rays; ++i) {
        const double angle = -M_PI / 2 + 2 * M_PI * i / rays;
        rayPath.moveTo(90 * qCos(angle - halfWidth), 90 * qSin(angle - halfWidth));
        rayPath.lineTo(124 * qCos(angle), 124 * qSin(angle));
        rayPath.lineTo(90 * qCos(angle + halfWidth), 90 * qSin(angle + halfWidth));
        rayPath.closeSubpath();
    }
    // The dark edge keeps the rays visible on light panels; at 16 pixels it
    // would only blur them.
    if (size >= 32)
        painter.setPen(
            QPen(QColor(128, 128, 0), qMax(2.0, 256.0 / size), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(yellow);
    painter.drawPath(rayPath);

    painter.setPen(Qt::NoPen);
    const std::pair<double, QColor> rings[] = {
        {94, Qt::black}, {84, Qt::white}, {74, Qt::black}, {68, yellow}};
    for (const auto &[radius, colour] : rings) {
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(0, 0), radius, radius);
    }
    painter.end();
    return pixmap;
}

namespace {

constexpr int ProgramIconSizes[] = {16, 32, 48, 256};

// The program icon at its drawn sizes, each drawn when first asked for: the
// 256-pixel one alone costs milliseconds, and at start-up often nobody asks.
// What it gives is what a QIcon holding all four pixmaps gives; anything but
// a drawn size in the normal mode is left to such an icon, built on demand.
class ProgramIconEngine final : public QIconEngine {
public:
    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }

    QString key() const override { return QStringLiteral("VelkaroProgramIcon"); }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (mode != QIcon::Normal || state != QIcon::Off)
            return allSizes().availableSizes(mode, state);
        QList<QSize> sizes;
        for (int size : ProgramIconSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (isDrawnSize(size, mode, state))
            return size;
        return allSizes().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (isDrawnSize(size, mode, state))
            return drawn(size.width());
        return allSizes().pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (scale == 1.0)
            return pixmap(size, mode, state);
        // QIcon asks with the size already in device pixels.
        const QSize logical(qRound(size.width() / scale), qRound(size.height() / scale));
        return allSizes().pixmap(logical, scale, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        allSizes().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    struct Drawn {
        QPixmap pixmaps[std::size(ProgramIconSizes)];
        QIcon all;
    };

    static bool isDrawnSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
    {
        return mode == QIcon::Normal && state == QIcon::Off && size.width() == size.height()
               && std::find(std::begin(ProgramIconSizes), std::end(ProgramIconSizes), size.width())
                      != std::end(ProgramIconSizes);
    }

    QPixmap drawn(int size)
    {
        const auto at = std::find(std::begin(ProgramIconSizes), std::end(ProgramIconSizes), size)
                        - std::begin(ProgramIconSizes);
        QPixmap &pixmap = m_drawn->pixmaps[at];
        if (pixmap.isNull())
            pixmap = programIconPixmap(size);
        return pixmap;
    }

    const QIcon &allSizes()
    {
        if (m_drawn->all.isNull())
            for (int size : ProgramIconSizes)
                m_drawn->all.addPixmap(drawn(size));
        return m_drawn->all;
    }

    // Shared by the copies QIcon makes, so each size is drawn once.
    std::shared_ptr<Drawn> m_drawn = std::make_shared<Drawn>();
};

} // namespace

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}

} // namespace ui
