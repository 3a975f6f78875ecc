#include "engine/normalize.h"

#include "drillfile/defaultignorable.h"

#include <QChar>
#include <QList>

namespace {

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
    // Word processors, spreadsheets and phone keyboards write typographic
    // quotes where a keyboard types the straight ones. The Japanese brackets
    // 「」『』 and the CJK quotation marks 〝〟 are typed as themselves and stay.
    case 0x2018: // left single quotation mark (CP932 81 65)
    case 0x2019: // right single quotation mark, the apostrophe of don’t (CP932 81 66)
    case 0x201A: // single low-9 quotation mark
    case 0x201B: // single high-reversed-9 quotation mark
    case 0x02BC: // modifier letter apostrophe
        return u'\'';
    case 0x201C: // left double quotation mark (CP932 81 67)
    case 0x201D: // right double quotation mark (CP932 81 68)
    case 0x201E: // double low-9 quotation mark
    case 0x201F: // double high-reversed-9 quotation mark
        return u'"';
    // The double vertical line, which other systems decode JIS X 0208 1-34 as
    // and their input methods type, is the parallel sign CP932 reads 81 61 as.
    case 0x2016:
        return U'\u2225';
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
        else if (QChar::category(c) == QChar::Other_Control || drillfile::isDefaultIgnorable(c))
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
