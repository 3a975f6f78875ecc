#include "drillfile/questionfile.h"

#include <algorithm>
#include <bit>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace drillfile {

namespace {

// Position of the first unit at or after from that is a control character up
// to CR (Tab, LF and CR among them), or n. Eight units at a time where SSE2 is
// there: the split must cost little next to the decoding.
qsizetype nextControl(const char16_t *p, qsizetype from, qsizetype n)
{
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i thirteen = _mm_set1_epi16(13);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        // A unit up to 13 saturates to zero.
        const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(units, thirteen), zero);
        const unsigned mask = unsigned(_mm_movemask_epi8(low));
        if (mask != 0)
            return i + std::countr_zero(mask) / 2;
    }
#endif
    for (; i < n; ++i) {
        if (p[i] <= u'\r')
            return i;
    }
    return n;
}

// Tab counts as a blank here, as every other space does. A record's line
// ends the test at its first character that is none.
bool isBlankLine(const char16_t *p, qsizetype n)
{
    return std::all_of(p, p + n, [](char16_t c) { return QChar::isSpace(c); });
}

// A line that is no record: blanks and Tabs alone, as a spreadsheet writes an
// empty row (a Tab for each empty column), and the same before the
// end-of-file mark some old editors write as the very last byte of a file.
// Files joined by copying leave that mark on a line of its own, or after an
// empty last row.
bool isEmptyLine(const char16_t *p, qsizetype n)
{
    if (n > 0 && p[n - 1] == 0x1A)
        --n;
    return isBlankLine(p, n);
}

Records refusedRecords(Problem problem, int line)
{
    Records records;
    records.problem = problem;
    records.line = line;
    return records;
}

} // namespace

QStringList FieldList::toStringList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}

bool operator==(const FieldList &a, const FieldList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 1; i < a.size(); ++i) {
        if (a.view(i) != b.view(i))
            return false;
    }
    return true;
}

Records splitRecords(const QString &text)
{
    const auto *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    if (n > MaxFileBytes)
        return refusedRecords(Problem::TooLarge, 0);

    Records records;
    std::vector<FieldList::Span> &questions = records.questions.m_spans;
    std::vector<FieldList::Span> &answers = records.answers.m_spans;
    // A table grown by doubling is copied and touched twice over. Room for one
    // record in 32 units covers most files at once, and each table so
    // reserved stays within an eighth of the text's own size.
    const auto expected = std::size_t(std::min<qsizetype>(MaxRecords, n / 32 + 1));
    questions.reserve(expected);
    answers.reserve(expected);

    int line = 0;
    int count = 0;
    qsizetype start = 0;
    while (start < n) {
        ++line;
        qsizetype tab = -1;
        qsizetype end = start;
        while ((end = nextControl(p, end, n)) < n) {
            const char16_t c = p[end];
            if (c == u'\r' || c == u'\n')
                break;
            if (c == u'\t' && tab < 0)
                tab = end;
            ++end;
        }
        qsizetype next = end + 1;
        if (end < n && p[end] == u'\r' && next < n && p[next] == u'\n')
            ++next;

        const bool empty = isEmptyLine(p + start, end - start);
        if (tab >= 0 && !empty) {
            if (count == MaxRecords)
                return refusedRecords(Problem::TooManyRecords, line);
            if (tab - start > MaxFieldLength)
                return refusedRecords(Problem::QuestionTooLong, line);
            if (end - tab - 1 > MaxFieldLength)
                return refusedRecords(Problem::AnswerTooLong, line);
            ++count;
            questions.push_back({qint32(start), qint32(tab - start)});
            answers.push_back({qint32(tab + 1), qint32(end - tab - 1)});
        } else if (!empty) {
            return refusedRecords(Problem::NoTab, line);
        }
        start = next;
    }
    if (count == 0)
        return refusedRecords(Problem::NoRecords, 0);
    records.questions.m_text = text;
    records.answers.m_text = text;
    return records;
}

} // namespace drillfile
