#include "drillfile/decoding.h"

#include "drillfile/cp932.h"
#include "drillfile/plausibility.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace drillfile {

namespace {

// 1-based line of the unit at offset; CR LF, CR and LF each end a line. The
// same for bytes and for UTF-16 units, which keep CR and LF where they were.
template <typename Unit>
int lineAt(const Unit *units, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (units[i] == '\n') {
            ++line;
        } else if (units[i] == '\r') {
            ++line;
            if (i + 1 < offset && units[i + 1] == '\n')
                ++i;
        }
    }
    return line;
}

qsizetype asciiPrefix(const uchar *p, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

// Length of the well-formed UTF-8 sequence that starts at i (no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0.
int utf8SequenceAt(const uchar *p, qsizetype n, qsizetype i)
{
    const uchar c = p[i];
    if (c < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80, high = 0xBF; // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (n - i < length || p[i + 1] < low || p[i + 1] > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Bytes of a character that a bad byte cut short, or 1: its lead byte and
// the continuation bytes that follow it.
int strayLength(const uchar *p, qsizetype n, qsizetype i)
{
    const int wanted = p[i] >= 0xF0 ? 4 : p[i] >= 0xE0 ? 3 : p[i] >= 0xC2 ? 2 : 1;
    int length = 1;
    while (length < wanted && i + length < n && (p[i + length] & 0xC0) == 0x80)
        ++length;
    return length;
}

// Offset of the first byte that does not start a well-formed UTF-8 sequence, or -1.
qsizetype firstBadUtf8(const uchar *p, qsizetype n, qsizetype from)
{
    for (qsizetype i = from; i < n;) {
        const int length = utf8SequenceAt(p, n, i);
        if (length == 0)
            return i;
        i += length;
    }
    return -1;
}

// Whether bytes that are not well-formed UTF-8 hold few enough bad bytes to
// be UTF-8 with damage: at most one stray byte for every four well-formed
// multi-byte characters. Shift-JIS forms a well-formed UTF-8 character only
// now and then (half-width katakana pairs, a level-2 kanji before a lead
// byte), and most of its lead bytes (0x81-0x9F) fit none, so it fails this
// within its first few lines.
bool fewStrayBytes(const uchar *p, qsizetype n, qsizetype from)
{
    qsizetype characters = 0; // well-formed multi-byte UTF-8 characters
    qsizetype strays = 0;     // bytes that belong to none
    for (qsizetype i = from; i < n;) {
        if (p[i] < 0x80) {
            i += asciiPrefix(p + i, n - i);
            continue;
        }
        const int length = utf8SequenceAt(p, n, i);
        if (length > 0) {
            ++characters;
            i += length;
            continue;
        }
        // A character cut short is one stray, however many bytes are left of it.
        ++strays;
        i += strayLength(p, n, i);
        // Enough strays to tell, wherever in the file they stand.
        if (strays >= 16 && strays * 4 > characters)
            return false;
    }
    return strays * 4 <= characters + 3;
}

// Gives back what a decoded text did not use (two units were set aside for
// every byte, so Japanese fills a half or a third), rather than hold it for
// the whole drill. A large block shrinks where it stands.
void shrinkToFit(QString &text)
{
    if (text.capacity() - text.size() > text.size() / 8)
        text.squeeze();
}

// Narrows UCS-4 to UTF-16; the common all-BMP case in loops the compiler
// turns into vector code.
char16_t *appendUtf16(const wchar_t *src, qsizetype n, char16_t *dst)
{
    quint32 all = 0;
    for (qsizetype k = 0; k < n; ++k)
        all |= quint32(src[k]);
    if (all < 0x10000) {
        for (qsizetype k = 0; k < n; ++k)
            dst[k] = char16_t(src[k]);
        return dst + n;
    }
    for (qsizetype k = 0; k < n; ++k) {
        const char32_t u = char32_t(src[k]);
        if (u < 0x10000) {
            *dst++ = char16_t(u);
        } else {
            *dst++ = QChar::highSurrogate(u);
            *dst++ = QChar::lowSurrogate(u);
        }
    }
    return dst;
}

Decoded decodeCp932(const char *data, qsizetype size, Target &target)
{
    Decoded decoded;
    decoded.encoding = Encoding::ShiftJis;
    if (size == 0)
        return decoded;

    // glibc converts code page 932 to its own UCS-4 in one step, and to
    // UTF-16 only through a second one that costs as much again.
    Cp932Converter converter(Cp932Converter::Target::Ucs4);
    if (converter.openError() != 0) {
        if (converter.openError() == ENOMEM)
            throw std::bad_alloc();
        decoded.problem = Problem::BadEncoding;
        return decoded;
    }

    // One unit per character, and at least one byte per character, so as many
    // units as bytes always suffice (two units only for a character outside
    // the BMP, which takes more than one byte).
    QString text = target.take(size);
    auto *const begin = reinterpret_cast<char16_t *>(text.data());
    auto *dst = begin;
    const size_t chunkUnits = std::min<size_t>(size_t(size), 4 * 1024);
    const std::unique_ptr<wchar_t[]> chunk(new wchar_t[chunkUnits]);
    const char *in = data;
    size_t inLeft = size_t(size);
    bool bad = false;
    while (inLeft > 0) {
        char *out = reinterpret_cast<char *>(chunk.get());
        size_t outLeft = chunkUnits * sizeof(wchar_t);
        const int error = converter.convert(in, inLeft, out, outLeft);
        dst = appendUtf16(chunk.get(), reinterpret_cast<const wchar_t *>(out) - chunk.get(), dst);
        // EILSEQ (a bad byte) and EINVAL (a lead byte cut off by the end of
        // the file) both leave the input on the offending byte; E2BIG only
        // says the chunk is full.
        if (error != 0 && error != E2BIG) {
            bad = true;
            break;
        }
    }

    if (bad) {
        // Line ends decode one to one, and the bytes may be gone.
        decoded.problem = Problem::BadEncoding;
        decoded.line = lineAt(begin, dst - begin);
        return decoded;
    }
    text.resize(dst - begin);
    shrinkToFit(text);
    decoded.text = std::move(text);
    return decoded;
}

// Bytes already checked to be well-formed UTF-8.
Decoded decodeUtf8(const char *data, qsizetype size, Target &target)
{
    Decoded decoded;
    decoded.encoding = Encoding::Utf8;
    if (target.keepsBytes()) {
        decoded.text = QString::fromUtf8(data, size);
    } else {
        // In pieces through a buffer of its own: each piece is read whole
        // before any of its units is written.
        QString text = target.take(size);
        QChar *const begin = text.data();
        QChar *dst = begin;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        constexpr qsizetype Piece = 16 * 1024;
        const std::unique_ptr<QChar[]> units(new QChar[Piece]);
        for (qsizetype i = 0; i < size; i += Piece) {
            const qsizetype length = std::min(Piece, size - i);
            const QChar *end = decoder.appendToBuffer(units.get(), QByteArrayView(data + i, length));
            std::memcpy(static_cast<void *>(dst), units.get(), size_t(end - units.get()) * sizeof(QChar));
            dst += end - units.get();
        }
        text.resize(dst - begin);
        decoded.text = std::move(text);
    }
    shrinkToFit(decoded.text);
    return decoded;
}

// Code page 932 and UTF-8 agree on every ASCII byte, 0x5C and 0x7E included.
Decoded decodeAscii(const char *data, qsizetype size, Target &target)
{
    Decoded decoded;
    if (target.keepsBytes()) {
        decoded.text = QString::fromLatin1(data, size);
        return decoded;
    }
    QString text = target.take(size);
    auto *dst = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = uchar(data[i]);
    text.resize(size);
    decoded.text = std::move(text);
    return decoded;
}

// Offset of the first byte from which code page 932 does not decode, or -1.
qsizetype firstBadCp932(const char *data, qsizetype size)
{
    Cp932Converter converter(Cp932Converter::Target::Ucs4);
    if (converter.openError() != 0) {
        if (converter.openError() == ENOMEM)
            throw std::bad_alloc();
        return 0;
    }
    wchar_t chunk[4096];
    const char *in = data;
    size_t inLeft = size_t(size);
    while (inLeft > 0) {
        char *out = reinterpret_cast<char *>(chunk);
        size_t outLeft = sizeof chunk;
        const int error = converter.convert(in, inLeft, out, outLeft);
        if (error != 0 && error != E2BIG)
            return in - data;
    }
    return -1;
}

// The UTF-8 reading, each stray (a character cut short counting as one) as U+FFFD.
qint64 utf8Plausibility(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    Plausibility plausibility;
    for (qsizetype i = 0; i < size;) {
        const int length = utf8SequenceAt(p, size, i);
        if (length == 0) {
            plausibility.add(char32_t(QChar::ReplacementCharacter));
            i += strayLength(p, size, i);
            continue;
        }
        char32_t c = length == 1 ? p[i] : p[i] & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = c << 6 | (p[i + k] & 0x3F);
        plausibility.add(c);
        i += length;
    }
    return plausibility.score();
}

// The code page 932 reading, each byte that does not decode as U+FFFD.
qint64 cp932Plausibility(const char *data, qsizetype size)
{
    Plausibility plausibility;
    Cp932Converter converter(Cp932Converter::Target::Ucs4);
    if (converter.openError() != 0) {
        if (converter.openError() == ENOMEM)
            throw std::bad_alloc();
        return std::numeric_limits<qint64>::min();
    }
    wchar_t chunk[4096];
    const char *in = data;
    size_t inLeft = size_t(size);
    while (inLeft > 0) {
        char *out = reinterpret_cast<char *>(chunk);
        size_t outLeft = sizeof chunk;
        const int error = converter.convert(in, inLeft, out, outLeft);
        for (const wchar_t *c = chunk; c < reinterpret_cast<const wchar_t *>(out); ++c)
            plausibility.add(char32_t(*c));
        if (error != 0 && error != E2BIG) {
            plausibility.add(char32_t(QChar::ReplacementCharacter));
            ++in;
            --inLeft;
        }
    }
    return plausibility.score();
}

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

// Offset of the last byte that starts no well-formed UTF-8 sequence, or -1.
qsizetype lastBadUtf8(const uchar *p, qsizetype n, qsizetype from)
{
    qsizetype last = -1;
    while ((from = firstBadUtf8(p, n, from)) >= 0)
        last = from++;
    return last;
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

Decoded refusedDecoding(Encoding encoding, Problem problem, int line)
{
    Decoded decoded;
    decoded.encoding = encoding;
    decoded.problem = problem;
    decoded.line = line;
    return decoded;
}

// UTF-16 after its byte-order mark: whole units, surrogates in pairs.
Decoded decodeUtf16(const uchar *p, qsizetype n, bool bigEndian, Target &target)
{
    const qsizetype units = n / 2;
    QString text = target.take(units);
    auto *dst = reinterpret_cast<char16_t *>(text.data());
    const int high = bigEndian ? 0 : 1;
    for (qsizetype i = 0; i < units; ++i)
        dst[i] = char16_t(p[2 * i + high] << 8 | p[2 * i + 1 - high]);

    for (qsizetype i = 0; i < units; ++i) {
        if (QChar::isHighSurrogate(dst[i]) && i + 1 < units && QChar::isLowSurrogate(dst[i + 1])) {
            ++i;
        } else if (QChar::isSurrogate(dst[i])) {
            return refusedDecoding(Encoding::Utf16, Problem::BadEncoding, lineAt(dst, i));
        } else if (dst[i] == 0) {
            return refusedDecoding(Encoding::Utf16, Problem::NulCharacter, lineAt(dst, i));
        }
    }
    if (n % 2 != 0) // half a unit at the end
        return refusedDecoding(Encoding::Utf16, Problem::BadEncoding, lineAt(dst, units));
    text.resize(units);
    shrinkToFit(text);
    Decoded decoded;
    decoded.encoding = Encoding::Utf16;
    decoded.text = std::move(text);
    return decoded;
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
    const bool fewStrays = fewStrayBytes(p, n, ascii);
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
    // UTF-8 with a few damaged bytes is refused as what it is, at the first
    // of them, rather than shown as Shift-JIS nonsense.
    const auto damagedUtf8 = [&] {
        if (!fewStrays)
            return false;
        const qsizetype from = weighedFrom(data, lineStart(data, utf8Bad));
        const qsizetype to = weighedTo(data, n, utf8Bad);
        return utf8Plausibility(data + from, to - from) > cp932Plausibility(data + from, to - from);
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
    if (const int line = shiftJisThenUtf8(cp932.problem == Problem::None ? -1 : firstBadCp932(data, n)))
        return refusedDecoding(Encoding::ShiftJis, Problem::EncodingChanges, line);
    // Otherwise the file is Shift-JIS, refused at its first bad byte if it has one.
    if (damagedUtf8())
        return refusedDecoding(Encoding::Utf8, Problem::BadEncoding, lineAt(data, utf8Bad));
    return cp932;
}

Decoded decodeQuestionBytes(const QByteArray &bytes)
{
    Target apart;
    return *decodeBytes(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), apart);
}

} // namespace drillfile
