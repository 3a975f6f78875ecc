#include "ui/common/uicommon.h"

#include "ui/common/uicommontexts.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QtMath>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>

namespace ui {

namespace {

constexpr double TwipsPerInch = 1440.0;

QScreen *screenOf(const QWidget *widget)
{
    if (widget)
        if (QScreen *screen = widget->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

// Logical DPI: with QT_SCALE_FACTOR or a HiDPI screen the layout stays in
// logical units and Qt scales the drawing.
double logicalDpi(const QWidget *widget, Qt::Orientation axis)
{
    const QScreen *screen = screenOf(widget);
    if (!screen)
        return 96.0;
    return axis == Qt::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

} // namespace

int twipsToPixels(int twips, double dotsPerInch)
{
    return qRound(twips * dotsPerInch / TwipsPerInch);
}

int pixelsToTwips(int pixels, double dotsPerInch)
{
    return qRound(pixels * TwipsPerInch / dotsPerInch);
}

QRect twipsToPixels(const QRect &twips, double dotsPerInchX, double dotsPerInchY)
{
    return QRect(twipsToPixels(twips.x(), dotsPerInchX), twipsToPixels(twips.y(), dotsPerInchY),
                 twipsToPixels(twips.width(), dotsPerInchX), twipsToPixels(twips.height(), dotsPerInchY));
}

int twipsToPixels(int twips, const QWidget *widget, Qt::Orientation axis)
{
    return twipsToPixels(twips, logicalDpi(widget, axis));
}

int pixelsToTwips(int pixels, const QWidget *widget, Qt::Orientation axis)
{
    return pixelsToTwips(pixels, logicalDpi(widget, axis));
}

QRect twipsToPixels(const QRect &twips, const QWidget *widget)
{
    return twipsToPixels(twips, logicalDpi(widget, Qt::Horizontal), logicalDpi(widget, Qt::Vertical));
}

OuterGeometry::OuterGeometry(const QRect &outer, const QSize &minClient, int minOuterHeight)
    : m_outer(outer), m_minClient(minClient), m_minOuterHeight(minOuterHeight)
{
}

void OuterGeometry::place(QWidget *window) const
{
    const QRect pixels = twipsToPixels(m_outer, window);
    window->move(pixels.topLeft());
    window->resize(pixels.size());
    if (m_minOuterHeight > 0)
        window->setMinimumHeight(twipsToPixels(m_minOuterHeight, window, Qt::Vertical));
}

void OuterGeometry::fitOnceFramed(QWidget *window)
{
    if (m_fitted || window->isMinimized())
        return;
    const QWindow *handle = window->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (frame.isNull())
        return;
    m_fitted = true;
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    if (m_minOuterHeight > 0)
        window->setMinimumHeight(twipsToPixels(m_minOuterHeight, window, Qt::Vertical) - frameHeight);
    window->resize(std::max(twipsToPixels(m_outer.width(), window, Qt::Horizontal) - frameWidth,
                            twipsToPixels(m_minClient.width(), window, Qt::Horizontal)),
                   std::max(twipsToPixels(m_outer.height(), window, Qt::Vertical) - frameHeight,
                            twipsToPixels(m_minClient.height(), window, Qt::Vertical)));
}

void installFontSubstitutions()
{
    // A proportional Mincho first, as the face asked for is one; the Gothic
    // faces fontconfig would pick on its own are the wrong kind.
    QFont::insertSubstitutions(MinchoFace,
                               {QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho"),
                                QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Noto Serif JP")});
    QFont::insertSubstitutions(TimesFace,
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}

QFont namedFont(const QString &family, qreal pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}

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

void showMessage(QWidget *parent, const QString &message)
{
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(13), QChar(10));

    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(uitext::ProgramName);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setAccessibleName(uitext::MessageBoxName);
    box.setAccessibleDescription(text);
    box.exec();
}

KeyRepeats::KeyRepeats(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] {
          return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
      }))
{
}

bool KeyRepeats::repeats(const QKeyEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        m_released = true;
        m_releasedKey = event->key();
        m_releasedAt = event->timestamp();
        m_releasedOnClock = m_clock();
        return false;
    }
    if (event->isAutoRepeat())
        return true;
    if (!m_released || event->key() != m_releasedKey)
        return false;
    if (m_releasedAt != 0 && event->timestamp() != 0)
        return event->timestamp() == m_releasedAt;
    return m_clock() - m_releasedOnClock < RepeatGapMs;
}

} // namespace ui
