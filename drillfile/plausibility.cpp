#include "drillfile/plausibility.h"

#include "drillfile/cp932.h"

#include <QChar>

#include <bitset>
#include <memory>

namespace drillfile {

namespace {

constexpr char32_t FirstKanji = 0x4E00;
constexpr char32_t LastKanji = 0x9FFF;

// The kanji of JIS level 1 (code page 932 0x889F to 0x9872), the ones that
// everyday text is made of; the tables themselves tell which they are.
const std::bitset<LastKanji - FirstKanji + 1> &commonKanji()
{
    static const auto table = [] {
        auto bits = std::make_unique<std::bitset<LastKanji - FirstKanji + 1>>();
        Cp932Converter converter(Cp932Converter::Target::Ucs4);
        if (converter.openError() != 0)
            return bits;
        for (unsigned code = 0x889F; code <= 0x9872; ++code) {
            const char in[2] = {char(code >> 8), char(code & 0xFF)};
            wchar_t out = 0;
            const char *inPtr = in;
            auto *outPtr = reinterpret_cast<char *>(&out);
            size_t inLeft = 2, outLeft = sizeof out;
            if (converter.convert(inPtr, inLeft, outPtr, outLeft) == 0 && char32_t(out) >= FirstKanji
                && char32_t(out) <= LastKanji)
                bits->set(char32_t(out) - FirstKanji);
        }
        return bits;
    }();
    return *table;
}

bool isAsciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool isKana(char32_t c)
{
    return (c >= 0x3041 && c <= 0x3096) || (c >= 0x3099 && c <= 0x309E) || (c >= 0x30A1 && c <= 0x30FA)
           || (c >= 0x30FC && c <= 0x30FE);
}

bool isCjkPunctuationOrFullWidth(char32_t c)
{
    return (c >= 0x3000 && c <= 0x303F) || c == 0x30FB || (c >= 0xFF01 && c <= 0xFF60)
           || (c >= 0xFFE0 && c <= 0xFFE6);
}

// Quotation marks, arrows, mathematical signs, box drawing, shapes and stars:
// what Japanese text sets among its words.
bool isCommonSymbol(char32_t c)
{
    return (c >= 0x2010 && c <= 0x2044) || (c >= 0x2190 && c <= 0x22FF) || (c >= 0x2500 && c <= 0x266F);
}

bool isKanji(char32_t c)
{
    return c >= FirstKanji && c <= LastKanji;
}

// What a character alone counts, outside the runs.
int singleScore(char32_t c)
{
    if (c < 0x80)
        return 0;
    if (isKana(c))
        return 2;
    if (isKanji(c))
        return commonKanji().test(c - FirstKanji) ? 2 : -1;
    if (isCjkPunctuationOrFullWidth(c) || isCommonSymbol(c))
        return 1;
    // Zero-width characters, bidirectional controls and a byte-order mark
    // inside the text: editors and spreadsheets put them into UTF-8, and code
    // page 932 has none of them.
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064)
        || c == 0xFEFF)
        return 3;
    if (c <= 0x9F)
        return -8; // C1 controls
    if (c <= 0xBF || c == 0xD7 || c == 0xF7)
        return 0; // Latin-1 signs: degrees, pilcrows, fractions
    if (c >= 0x0250 && c <= 0x036F)
        return -3; // phonetic letters, modifiers, and marks that follow no letter
    if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) || c >= 0x20000)
        return -2; // rare or compatibility ideographs
    if (c >= 0xE000 && c <= 0xF8FF)
        return -3; // private use
    if (c == 0xFFFD)
        return -3; // a byte that decodes in neither reading
    return 0;
}

} // namespace

qint64 Plausibility::runScore() const
{
    const qint64 n = m_length;
    switch (m_group) {
    case Group::None:
        return 0;
    case Group::Latin:
        return m_asciiLetter ? m_nonAscii : -3 * (m_nonAscii + m_marks);
    case Group::GreekCyrillic:
        // A lone letter is neither here nor there: a symbol of mathematics, a
        // row of a code table.
        return n >= 2 ? n : 0;
    case Group::RightToLeft:
        return n >= 3 ? 0 : -3 * n;
    case Group::Hangul:
        return n >= 2 ? n : -2 * n;
    case Group::HalfWidthKana:
        // A word of its own: a whole field, or three or more among blanks
        // and signs. Two between blanks read as well as one UTF-8 sign.
        if (m_before == Neighbour::AsciiLetter || m_before == Neighbour::Cjk
            || m_last == Neighbour::AsciiLetter || m_last == Neighbour::Cjk)
            return -3 * n;
        if ((m_before == Neighbour::Boundary && m_last == Neighbour::Boundary) || n >= 3)
            return n;
        return 0;
    }
    return 0;
}

void Plausibility::endRun(Neighbour next)
{
    // The half-width run is judged by what stands on either side of it.
    const Neighbour last = m_last;
    if (m_group == Group::HalfWidthKana)
        m_last = next;
    m_score += runScore();
    m_last = last;
    m_group = Group::None;
    m_length = m_nonAscii = m_marks = 0;
    m_asciiLetter = false;
}

void Plausibility::add(char32_t c)
{
    Group group = Group::None;
    Neighbour kind = Neighbour::Other;
    if (isAsciiLetter(c)) {
        group = Group::Latin;
        kind = Neighbour::AsciiLetter;
    } else if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) {
        group = Group::Latin;
    } else if (c >= 0x300 && c <= 0x36F && m_group == Group::Latin) {
        group = Group::Latin;
    } else if (c >= 0x370 && c <= 0x52F && QChar::isLetter(c)) {
        group = Group::GreekCyrillic;
    } else if (c >= 0x530 && c <= 0x7FF) {
        group = Group::RightToLeft;
    } else if (c >= 0xAC00 && c <= 0xD7A3) {
        group = Group::Hangul;
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
        group = Group::HalfWidthKana;
    } else if (isKana(c) || isKanji(c) || isCjkPunctuationOrFullWidth(c)) {
        kind = Neighbour::Cjk;
    } else if (c == U'\t' || c == U'\n' || c == U'\r') {
        kind = Neighbour::Boundary;
    }

    // A kanji or kana inside an ASCII word is a byte that went astray.
    if (kind == Neighbour::AsciiLetter && m_wedged)
        m_score -= m_wedgedScore + 3;
    m_wedged = false;

    if (group != m_group) {
        endRun(kind);
        m_group = group;
        m_before = m_last;
    }
    if (group == Group::None) {
        const int score = singleScore(c);
        m_score += score;
        if ((isKana(c) || isKanji(c)) && m_last == Neighbour::AsciiLetter) {
            m_wedged = true;
            m_wedgedScore = score;
        }
    } else {
        ++m_length;
        if (group == Group::Latin && kind == Neighbour::AsciiLetter)
            m_asciiLetter = true;
        else if (group == Group::Latin && c >= 0x300)
            ++m_marks;
        else if (group == Group::Latin)
            ++m_nonAscii;
    }
    // A half-width run's own characters are no neighbours of it.
    if (group != Group::HalfWidthKana)
        m_last = kind;
}

void Plausibility::add(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            add(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            add(char32_t(unit));
        }
    }
}

qint64 Plausibility::score() const
{
    Plausibility copy = *this;
    copy.endRun(Neighbour::Boundary);
    return copy.m_score;
}

} // namespace drillfile
