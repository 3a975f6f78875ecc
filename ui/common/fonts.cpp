#include "ui/common/fonts.h"

#include <QImage>
#include <QSet>
#include <QTextLayout>

#include <memory>

namespace ui {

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

} // namespace ui
