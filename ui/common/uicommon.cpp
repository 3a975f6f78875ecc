#include "ui/common/uicommon.h"

#include "ui/common/uicommontexts.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTextLayout>
#include <QtMath>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <vector>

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

QRect keptInside(const QRect &rect, const QRect &area)
{
    if (area.isEmpty())
        return rect;
    QRect kept(rect.topLeft(), rect.size().boundedTo(area.size()));
    if (kept.right() > area.right())
        kept.moveRight(area.right());
    if (kept.bottom() > area.bottom())
        kept.moveBottom(area.bottom());
    if (kept.left() < area.left())
        kept.moveLeft(area.left());
    if (kept.top() < area.top())
        kept.moveTop(area.top());
    return kept;
}

namespace {

// The available area (without panels and docks) of the screen a window's
// frame starts on, or of the window's own screen when none holds that point.
QRect availableArea(const QWidget *window, const QPoint &topLeft)
{
    const QScreen *screen = QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = screenOf(window);
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void OuterGeometry::place(QWidget *window) const
{
    const QRect design = twipsToPixels(m_outer, window);
    const QRect pixels = keptInside(design, availableArea(window, design.topLeft()));
    window->move(pixels.topLeft());
    window->resize(pixels.size());
    if (m_minOuterHeight > 0)
        window->setMinimumHeight(
            std::min(twipsToPixels(m_minOuterHeight, window, Qt::Vertical), pixels.height()));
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
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client(std::max(twipsToPixels(m_outer.width(), window, Qt::Horizontal) - frameSize.width(),
                                twipsToPixels(m_minClient.width(), window, Qt::Horizontal)),
                       std::max(twipsToPixels(m_outer.height(), window, Qt::Vertical) - frameSize.height(),
                                twipsToPixels(m_minClient.height(), window, Qt::Vertical)));
    // The whole frame stays on the screen: where the frame leaves part of it
    // off, the window moves, and only a window larger than the screen's free
    // area gets smaller. A position the window manager chose inside the
    // screen stays: moving the window once it is shown would make it jump.
    const QPoint at = window->frameGeometry().topLeft();
    const QRect kept = keptInside(QRect(at, client + frameSize), availableArea(window, at));
    if (m_minOuterHeight > 0)
        window->setMinimumHeight(
            std::min(twipsToPixels(m_minOuterHeight, window, Qt::Vertical), kept.height())
            - frameSize.height());
    window->resize(kept.size() - frameSize);
    if (kept.topLeft() != at)
        window->move(kept.topLeft());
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

void prepareFontsFor(const QString &text, const QFont &font)
{
    // Characters beyond the Basic Multilingual Plane, kept to a few: a file
    // of emoji need not lay out every one of them.
    constexpr qsizetype MostPairs = 512;
    const auto seen = std::make_unique<bool[]>(0x10000);
    QSet<char32_t> pairs;
    QString sample;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t pair = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            if (pairs.size() < MostPairs && !pairs.contains(pair)) {
                pairs.insert(pair);
                sample += text.sliced(i, 2);
            }
            ++i;
        } else if (unit >= 0x20 && !seen[unit]) {
            seen[unit] = true;
            sample += QChar(unit);
        }
    }
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    QTextLayout layout(sample, font, &image);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(1000);
    layout.endLayout();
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
