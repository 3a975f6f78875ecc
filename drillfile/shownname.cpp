#include "drillfile/shownname.h"

#include "drillfile/cp932.h"
#include "drillfile/defaultignorable.h"
#include "drillfile/plausibility.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace drillfile {

namespace {

QString hexDigits(uint value, int width)
{
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

// Letters and symbols that fonts draw as an empty cell, though they are
// neither ignorable nor spaces.
constexpr char32_t BlankLooking[] = {0x2800, 0xFFFC};

bool showsAsCode(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        // A wide or narrow space beside a plain one reads as one blank.
        return c != U' ';
    default:
        break;
    }
    // Two names that differ only in a default-ignorable code point would look the same.
    return isDefaultIgnorable(c)
           || std::find(std::begin(BlankLooking), std::end(BlankLooking), c) != std::end(BlankLooking);
}

void appendVisible(QString &out, char32_t c)
{
    switch (c) {
    case U'\\':
        out += QLatin1String("\\\\");
        return;
    case U'\n':
        out += QLatin1String("\\n");
        return;
    case U'\r':
        out += QLatin1String("\\r");
        return;
    case U'\t':
        out += QLatin1String("\\t");
        return;
    default:
        break;
    }
    if (showsAsCode(c))
        out += c > 0xFFFF ? QLatin1String("\\U") + hexDigits(c, 8) : QLatin1String("\\u") + hexDigits(c, 4);
    else
        out += QString::fromUcs4(&c, 1);
}

void appendVisible(QString &out, const QString &text)
{
    for (const char32_t c : text.toUcs4())
        appendVisible(out, c);
}

void appendByteEscape(QString &out, uchar byte)
{
    out += QLatin1String("\\x") + hexDigits(byte, 2);
}

std::optional<QString> decodeCp932(const QByteArray &bytes)
{
    // Opening a converter costs more than decoding a name with it, and a
    // folder of Japanese names asks for one per name: each thread keeps one.
    thread_local Cp932Converter converter(Cp932Converter::Target::Utf8);
    if (converter.openError() != 0)
        return std::nullopt;
    converter.reset();
    // No character of code page 932 takes more than three bytes of UTF-8.
    QByteArray utf8(bytes.size() * 3, Qt::Uninitialized);
    const char *in = bytes.constData();
    size_t inLeft = size_t(bytes.size());
    char *out = utf8.data();
    size_t outLeft = size_t(utf8.size());
    if (converter.convert(in, inLeft, out, outLeft) != 0 || inLeft != 0)
        return std::nullopt;
    utf8.truncate(out - utf8.constData());
    return QString::fromUtf8(utf8);
}

// Bytes of the UTF-8 sequence a lead byte starts, or 0 for a byte that starts none.
int sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

QString utf8WithEscapes(const QByteArray &bytes)
{
    QString out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = sequenceLength(uchar(bytes[i]));
        const QByteArrayView sequence =
            QByteArrayView(bytes).sliced(i, std::min<qsizetype>(length, bytes.size() - i));
        if (length > 0 && sequence.size() == length && sequence.isValidUtf8()) {
            appendVisible(out, QString::fromUtf8(sequence));
            i += length;
        } else {
            appendByteEscape(out, uchar(bytes[i]));
            ++i;
        }
    }
    return out;
}

} // namespace

QString displayName(const QByteArray &name)
{
    // Most names are printable ASCII, shown as they are; a huge folder is
    // listed all the quicker for it.
    const bool plain =
        std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
    if (plain)
        return QString::fromLatin1(name);
    QString shown;
    if (QByteArrayView(name).isValidUtf8()) {
        // Short Shift-JIS, half-width katakana above all, is often valid UTF-8 too.
        const QString utf8 = QString::fromUtf8(name);
        const std::optional<QString> cp932 = decodeCp932(name);
        appendVisible(shown, cp932 && Plausibility::of(*cp932) > Plausibility::of(utf8) ? *cp932 : utf8);
    } else if (const std::optional<QString> cp932 = decodeCp932(name)) {
        appendVisible(shown, *cp932);
    } else {
        shown = utf8WithEscapes(name);
    }
    return shown;
}

} // namespace drillfile
