#include "drillfile/encodings.h"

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

} // namespace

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

int strayLength(const uchar *p, qsizetype n, qsizetype i)
{
    const int wanted = p[i] >= 0xF0 ? 4 : p[i] >= 0xE0 ? 3 : p[i] >= 0xC2 ? 2 : 1;
    int length = 1;
    while (length < wanted && i + length < n && (p[i + length] & 0xC0) == 0x80)
        ++length;
    return length;
}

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

bool fewStrayBytes(const uchar *p, qsizetype from, qsizetype to)
{
    qsizetype characters = 0; // well-formed multi-byte UTF-8 characters
    qsizetype strays = 0;     // bytes that belong to none
    for (qsizetype i = from; i < to;) {
        if (p[i] < 0x80) {
            i += asciiPrefix(p + i, to - i);
            continue;
        }
        const int length = utf8SequenceAt(p, to, i);
        if (length > 0) {
            ++characters;
            i += length;
            continue;
        }
        // A character cut short is one stray, however many bytes are left of it.
        ++strays;
        i += strayLength(p, to, i);
        // Too many even if every byte left were half of a character.
        if (strays * 4 > characters + 3 + (to - i) / 2)
            return false;
    }
    return strays * 4 <= characters + 3;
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

Decoded decodeUtf8(const char *data, qsizetype size, Target &target)
{
    Decoded decoded;
    decoded.encoding = Encoding::Utf8;
    // One decoder for the whole file, so that a character cut by the end of a
    // piece is finished in the next.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    if (target.keepsBytes()) {
        decoded.text = decoder.decode(QByteArrayView(data, size));
    } else {
        // In pieces through a buffer of its own: each piece is read whole
        // before any of its units is written.
        QString text = target.take(size);
        QChar *const begin = text.data();
        QChar *dst = begin;
        constexpr qsizetype Piece = 16 * 1024;
        const std::unique_ptr<QChar[]> units(new QChar[size_t(decoder.requiredSpace(Piece))]);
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

qsizetype lastBadUtf8(const uchar *p, qsizetype n, qsizetype from)
{
    qsizetype last = -1;
    while ((from = firstBadUtf8(p, n, from)) >= 0)
        last = from++;
    return last;
}

Decoded refusedDecoding(Encoding encoding, Problem problem, int line)
{
    Decoded decoded;
    decoded.encoding = encoding;
    decoded.problem = problem;
    decoded.line = line;
    return decoded;
}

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

} // namespace drillfile
