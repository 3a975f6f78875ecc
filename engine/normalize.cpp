#include "engine/normalize.h"

#include <QChar>
#include <QList>

namespace {

// Code points that show nothing, or nothing a user could type: zero-width
// characters and joiners, the soft hyphen, bidirectional controls, fillers,
// variation selectors, a byte-order mark inside the text, tags.
bool defaultIgnorable(char32_t c)
{
    struct Range {
        char32_t first, last;
    };
    static constexpr Range ranges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const Range &r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

// Characters that look alike on screen and are typed in different ways. The
// prolonged sound mark stays: it is a kana of its own, not a dash.
char32_t foldLookAlike(char32_t c)
{
    switch (c) {
    case 0x2010: // hyphen (CP932 81 5D)
    case 0x2011: // non-breaking hyphen
    case 0x2012: // figure dash
    case 0x2013: // en dash
    case 0x2014: // em dash
    case 0x2015: // horizontal bar (CP932 81 5C)
    case 0x2212: // minus sign
    case 0xFE58: // small em dash
    case 0xFE63: // small hyphen-minus
    case 0xFF0D: // full-width hyphen-minus
        return u'-';
    case 0x02DC: // small tilde
    case 0x223C: // tilde operator
    case 0x301C: // wave dash, which CP932 files hold where a full-width tilde is meant
    case 0xFF5E: // full-width tilde
        return u'~';
    case 0x00A5: // yen sign: the byte 5C of a Shift-JIS file shows as one on Windows
    case 0xFFE5: // full-width yen sign
        return u'\\';
    default:
        return c;
    }
}

// Every white space (Tab, no-break and ideographic spaces, line separators)
// counts as a blank; control characters and invisible code points count as
// nothing. What is left has its look-alikes folded.
QString foldCharacters(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    QString out;
    out.reserve(text.size());
    for (const uint u : codePoints) {
        const auto c = char32_t(u);
        if (QChar::isSpace(c))
            out += u' ';
        else if (QChar::category(c) == QChar::Other_Control || defaultIgnorable(c))
            continue;
        else
            out += QChar::fromUcs4(foldLookAlike(c));
    }
    return out;
}

} // namespace

QString NormalizeAnswer(const QString &text)
{
    // NFKC turns full-width forms, half-width katakana and the other spaces
    // into their ordinary forms. The characters are folded before it, which
    // would take the small tilde apart into a blank and a combining mark, and
    // again after it, which makes dashes of the vertical presentation forms.
    const QString folded =
        foldCharacters(foldCharacters(text).normalized(QString::NormalizationForm_KC).toCaseFolded());
    QString out;
    out.reserve(folded.size());
    bool blankPending = false;
    for (const QChar c : folded) {
        if (c == u' ') {
            blankPending = !out.isEmpty();
            continue;
        }
        if (blankPending) {
            out += u' ';
            blankPending = false;
        }
        out += c;
    }
    return out;
}
