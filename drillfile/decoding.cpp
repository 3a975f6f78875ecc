#include "drillfile/decoding.h"

#include "drillfile/encodings.h"

#include <QByteArrayView>

#include <cstring>

namespace drillfile {

namespace {

qsizetype lineStart(const char *data, qsizetype offset)
{
    while (offset > 0 && data[offset - 1] != '\n' && data[offset - 1] != '\r')
        --offset;
    return offset;
}

// Where the line before the one at start begins, past its line end.
qsizetype previousLineStart(const char *data, qsizetype start)
{
    qsizetype end = start;
    if (end > 0 && data[end - 1] == '\n')
        --end;
    if (end > 0 && data[end - 1] == '\r')
        --end;
    return lineStart(data, end);
}

bool isAscii(const char *data, qsizetype size)
{
    return asciiPrefix(reinterpret_cast<const uchar *>(data), size) == size;
}

qsizetype nextLineStart(const char *data, qsizetype size, qsizetype offset)
{
    while (offset < size && data[offset] != '\n' && data[offset] != '\r')
        ++offset;
    if (offset < size && data[offset] == '\r')
        ++offset;
    if (offset < size && data[offset] == '\n')
        ++offset;
    return offset;
}

bool validIn(Encoding encoding, const char *data, qsizetype size)
{
    return encoding == Encoding::Utf8 ? QByteArrayView(data, size).isValidUtf8()
                                      : firstBadCp932(data, size) < 0;
}

// Plausibility is weighed on at most this much on either side of where it
// matters: plenty to tell two readings apart, and cheap on a file of 64 MiB.
constexpr qsizetype Weighed = 128 * 1024;

// Where to start weighing the bytes before at: a line start, or at most
// Weighed before at when the lines are longer.
qsizetype weighedFrom(const char *data, qsizetype at)
{
    if (at <= Weighed)
        return 0;
    const qsizetype line = nextLineStart(data, at, at - Weighed);
    return line < at ? line : at - Weighed;
}

// Where to stop weighing the bytes from at, the same way.
qsizetype weighedTo(const char *data, qsizetype size, qsizetype at)
{
    if (size - at <= Weighed)
        return size;
    qsizetype to = at + Weighed;
    while (to > at && data[to - 1] != '\n' && data[to - 1] != '\r')
        --to;
    return to > at ? to : at + Weighed;
}

// Whether the last line that is not all ASCII is well-formed UTF-8.
bool lastLineIsUtf8(const char *data, qsizetype size)
{
    qsizetype last = size - 1;
    while (last >= 0 && uchar(data[last]) < 0x80)
        --last;
    if (last < 0)
        return false;
    const qsizetype start = lineStart(data, last);
    return QByteArrayView(data + start, nextLineStart(data, size, last) - start).isValidUtf8();
}

// Two files joined, one UTF-8 and one Shift-JIS: the bytes up to some line
// are valid and read plainly in the first encoding, and the rest in the
// second. The change lies before the first byte the first encoding cannot
// read (firstBad) and after the last one the second cannot (lastBad), at the
// first line that the second reads better; -1 where either is not known. 0
// when the bytes are not so made.
int encodingChange(const char *data, qsizetype size, Encoding first, qsizetype firstBad, qsizetype lastBad)
{
    const Encoding second = first == Encoding::Utf8 ? Encoding::ShiftJis : Encoding::Utf8;
    const auto score = [&](Encoding encoding, qsizetype from, qsizetype to) {
        return encoding == Encoding::Utf8 ? utf8Plausibility(data + from, to - from)
                                          : cp932Plausibility(data + from, to - from);
    };
    // Positive where the first encoding reads the bytes better.
    const auto preference = [&](qsizetype from, qsizetype to) {
        return score(first, from, to) - score(second, from, to);
    };
    // Each part holds at least a couple of common characters, so that a
    // character cut off at the end or a stray byte makes no second file.
    constexpr qint64 PlainText = 4;

    qsizetype start = firstBad >= 0 ? lineStart(data, firstBad) : nextLineStart(data, size, lastBad);
    // Cheap refusals first: most files that get here are one encoding throughout.
    if (start == 0 || start == size || isAscii(data, start) || isAscii(data + start, size - start)
        || score(first, weighedFrom(data, start), start) < PlainText)
        return 0;
    // Lines that the second encoding reads better belong to the second file;
    // ASCII lines read alike and go with the file they stand in.
    while (start > 0) {
        const qsizetype before = previousLineStart(data, start);
        if (isAscii(data + before, start - before) || !validIn(second, data + before, start - before)
            || preference(before, start) >= 0)
            break;
        start = before;
    }
    while (start < size) {
        const qsizetype after = nextLineStart(data, size, start);
        if (!isAscii(data + start, after - start)
            && (!validIn(first, data + start, after - start) || preference(start, after) < 0))
            break;
        start = after;
    }
    if (start == 0 || start == size || !validIn(first, data, start)
        || !validIn(second, data + start, size - start))
        return 0;
    const qsizetype from = weighedFrom(data, start);
    const qsizetype to = weighedTo(data, size, start);
    if (score(first, from, start) < PlainText || score(second, start, to) < PlainText
        || preference(from, start) <= 0 || preference(start, to) >= 0)
        return 0;
    return lineAt(data, start);
}

} // namespace

std::optional<Decoded> decodeBytes(const uchar *p, qsizetype n, Target &target)
{
    const auto *data = reinterpret_cast<const char *>(p);

    // A UTF-16 little-endian file never starts with a NUL, which the UTF-32 mark would be.
    if (n >= 4
        && ((p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0)
            || (p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF)))
        return refusedDecoding(Encoding::Utf16, Problem::Utf32, 0);
    if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)))
        return decodeUtf16(p + 2, n - 2, p[0] == 0xFE, target);

    const bool utf8Mark = n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    const qsizetype start = utf8Mark ? 3 : 0;
    // Refused before anything is decoded: a NUL never stands in text, and a
    // large file of them should cost no memory beyond its bytes.
    if (const void *nul = std::memchr(p + start, 0, size_t(n - start)))
        return refusedDecoding(utf8Mark ? Encoding::Utf8 : Encoding::ShiftJis, Problem::NulCharacter,
                               lineAt(data, static_cast<const char *>(nul) - data));

    const qsizetype ascii = start + asciiPrefix(p + start, n - start);
    if (!utf8Mark && ascii == n)
        return decodeAscii(data, n, target);
    if (utf8Mark) {
        if (QByteArrayView(p + ascii, n - ascii).isValidUtf8())
            return decodeUtf8(data + start, n - start, target);
        return refusedDecoding(Encoding::Utf8, Problem::BadEncoding, lineAt(data, firstBadUtf8(p, n, ascii)));
    }

    // Without a mark, the bytes are read both ways. Qt's check scans
    // well-formed UTF-8 faster than firstBadUtf8; only a file that fails it
    // needs the offset of its first bad byte. Japanese UTF-8 fails code page
    // 932 within a few lines, and Shift-JIS fails UTF-8 as quickly.
    if (QByteArrayView(p + ascii, n - ascii).isValidUtf8()) {
        if (firstBadCp932(data + ascii, n - ascii) >= 0)
            return decodeUtf8(data, n, target);
        // Both readings are valid: short text, half-width katakana.
        if (cp932Plausibility(data, n) > utf8Plausibility(data, n))
            return decodeCp932(data, n, target);
        return decodeUtf8(data, n, target);
    }

    const qsizetype utf8Bad = firstBadUtf8(p, n, ascii);
    if (const int line = encodingChange(data, n, Encoding::Utf8, utf8Bad, -1))
        return refusedDecoding(Encoding::Utf8, Problem::EncodingChanges, line);
    // A Shift-JIS file joined after a UTF-8 one ends in UTF-8: see that its
    // last line does before looking for the last bad byte in all of it.
    const qsizetype utf8LastBad = lastLineIsUtf8(data, n) ? lastBadUtf8(p, n, utf8Bad) : -1;
    const auto shiftJisThenUtf8 = [&](qsizetype cp932Bad) {
        return cp932Bad >= 0 || utf8LastBad >= 0
                   ? encodingChange(data, n, Encoding::ShiftJis, cp932Bad, utf8LastBad)
                   : 0;
    };
    // Both readings are weighed around the first bad UTF-8 byte.
    const qsizetype weighedStart = weighedFrom(data, lineStart(data, utf8Bad));
    const qsizetype weighedEnd = weighedTo(data, n, utf8Bad);
    const auto readsBetterAsUtf8 = [&] {
        return utf8Plausibility(data + weighedStart, weighedEnd - weighedStart)
               > cp932Plausibility(data + weighedStart, weighedEnd - weighedStart);
    };
    // Valid Shift-JIS that is UTF-8 with a few damaged bytes is refused as
    // what it is, at the first of them, rather than shown as nonsense.
    const auto damagedUtf8 = [&] {
        return fewStrayBytes(p, weighedStart, weighedEnd) && readsBetterAsUtf8();
    };

    if (!target.keepsBytes()) {
        // Decoded in place only when nothing but a bad byte could refuse it,
        // the way almost every Shift-JIS file is.
        if (shiftJisThenUtf8(-1) != 0 || damagedUtf8())
            return std::nullopt;
        Decoded cp932 = decodeCp932(data, n, target);
        if (cp932.problem != Problem::None)
            return std::nullopt;
        return cp932;
    }

    Decoded cp932 = decodeCp932(data, n, target);
    const qsizetype cp932Bad = cp932.problem == Problem::None ? -1 : firstBadCp932(data, n);
    if (const int line = shiftJisThenUtf8(cp932Bad))
        return refusedDecoding(Encoding::ShiftJis, Problem::EncodingChanges, line);
    // Valid Shift-JIS is UTF-8 only when damaged UTF-8. Bytes valid in
    // neither are UTF-8 also when they read as UTF-8 further than as
    // Shift-JIS and make more sense so: a line or two of another encoding
    // pasted into UTF-8 is damage to the UTF-8, however many bytes it holds.
    const bool utf8Further = cp932Bad >= 0 && cp932Bad < utf8Bad;
    if ((utf8Further || fewStrayBytes(p, weighedStart, weighedEnd)) && readsBetterAsUtf8())
        return refusedDecoding(Encoding::Utf8, Problem::BadEncoding, lineAt(data, utf8Bad));
    return cp932;
}

Decoded decodeQuestionBytes(const QByteArray &bytes)
{
    Target apart;
    return *decodeBytes(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), apart);
}

} // namespace drillfile
