#include "drillfile/questionfile.h"

#include "drillfile/filenames.h"
#include "drillfile/plausibility.h"
#include "drillfile/refusaltexts.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace drillfile {

namespace {

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int m_fd;
};

ReadResult readFailure(Problem problem, int error = 0)
{
    ReadResult result;
    result.problem = problem;
    result.systemErrno = error;
    if (error != 0)
        result.systemError = qt_error_string(error);
    return result;
}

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

// Where a decoding goes: a text of its own, or the text whose upper end holds
// the bytes (loadQuestionFile), so that a file never lies in memory beside a
// full copy of its text. Decoding runs forwards and never writes a unit
// before it has read the bytes of that unit: no decoding makes more units
// than it has read bytes, and the bytes start no lower than the text's end.
class Target {
public:
    Target() = default;
    explicit Target(QString &&buffer) : m_buffer(std::move(buffer)), m_inPlace(true) {}

    // Whether the bytes survive a decoding (they do not when decoded in place).
    bool keepsBytes() const { return !m_inPlace; }

    // A text with room for at least units, its content not yet written. It
    // is cut to its length only once decoded: even shortening a text writes
    // its terminating NUL, which could land on bytes not yet read.
    QString take(qsizetype units)
    {
        if (!m_inPlace)
            return QString(units, Qt::Uninitialized);
        return std::move(m_buffer);
    }

private:
    QString m_buffer;
    bool m_inPlace = false;
};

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

    // glibc converts code page 932 to its own UCS-4 ("WCHAR_T") in one step,
    // and to UTF-16 only through a second one that costs as much again.
    static_assert(sizeof(wchar_t) == 4);
    iconv_t cd = iconv_open("WCHAR_T", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (errno == ENOMEM)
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
    char *in = const_cast<char *>(data);
    size_t inLeft = size_t(size);
    bool bad = false;
    while (inLeft > 0) {
        char *out = reinterpret_cast<char *>(chunk.get());
        size_t outLeft = chunkUnits * sizeof(wchar_t);
        const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        dst = appendUtf16(chunk.get(), reinterpret_cast<const wchar_t *>(out) - chunk.get(), dst);
        // EILSEQ (a bad byte) and EINVAL (a lead byte cut off by the end of
        // the file) both leave the input on the offending byte; E2BIG only
        // says the chunk is full.
        if (result == size_t(-1) && error != E2BIG) {
            bad = true;
            break;
        }
    }
    iconv_close(cd);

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
    iconv_t cd = iconv_open("WCHAR_T", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        return 0;
    }
    wchar_t chunk[4096];
    char *in = const_cast<char *>(data);
    size_t inLeft = size_t(size);
    qsizetype bad = -1;
    while (inLeft > 0) {
        char *out = reinterpret_cast<char *>(chunk);
        size_t outLeft = sizeof chunk;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1) && errno != E2BIG) {
            bad = in - data;
            break;
        }
    }
    iconv_close(cd);
    return bad;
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
    iconv_t cd = iconv_open("WCHAR_T", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        return std::numeric_limits<qint64>::min();
    }
    wchar_t chunk[4096];
    char *in = const_cast<char *>(data);
    size_t inLeft = size_t(size);
    while (inLeft > 0) {
        char *out = reinterpret_cast<char *>(chunk);
        size_t outLeft = sizeof chunk;
        const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        for (const wchar_t *c = chunk; c < reinterpret_cast<const wchar_t *>(out); ++c)
            plausibility.add(char32_t(*c));
        if (result == size_t(-1) && error != E2BIG) {
            plausibility.add(char32_t(QChar::ReplacementCharacter));
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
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

bool isBlankLine(const char16_t *p, qsizetype n)
{
    return std::all_of(p, p + n, [](char16_t c) { return QChar::isSpace(c); });
}

// What some old editors write as the very last byte of a file; files joined
// by copying leave it on a line of its own.
bool isEndOfFileMark(const char16_t *p, qsizetype n)
{
    return n == 1 && p[0] == 0x1A;
}

Records refusedRecords(Problem problem, int line)
{
    Records records;
    records.problem = problem;
    records.line = line;
    return records;
}

Loaded fromDecoded(Decoded &&decoded)
{
    Loaded loaded;
    loaded.encoding = decoded.encoding;
    if (decoded.problem != Problem::None) {
        loaded.problem = decoded.problem;
        loaded.line = decoded.line;
        return loaded;
    }
    loaded.records = splitRecords(decoded.text);
    loaded.problem = loaded.records.problem;
    loaded.line = loaded.records.line;
    return loaded;
}

Loaded outOfMemory()
{
    Loaded loaded;
    loaded.problem = Problem::OutOfMemory;
    return loaded;
}

} // namespace

QByteArray questionFilePath(const QByteArray &folder, const QByteArray &fileName)
{
    if (folder.endsWith('/'))
        return folder + fileName;
    return folder + '/' + fileName;
}

namespace {

// Opens a question file after looking at what it is; the descriptor, or -1
// with the failure.
int openQuestionFile(const QByteArray &native, qsizetype &size, ReadResult &failure)
{
    // A path too long for one call is opened from its folder.
    int folder = AT_FDCWD;
    QByteArray name = native;
    if (native.size() >= PATH_MAX) {
        const qsizetype slash = native.lastIndexOf('/');
        folder = openFolder(slash > 0 ? native.left(slash) : QByteArray("/"), O_PATH);
        if (folder < 0)
            return failure = readFailure(Problem::CannotOpen, errno), -1;
        name = native.mid(slash + 1);
    }
    const FdCloser folderCloser(folder);

    // Look before opening: opening a device or a FIFO can have effects of its own.
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, 0) != 0)
        return failure = readFailure(Problem::CannotOpen, errno), -1;
    if (!S_ISREG(info.st_mode))
        return failure = readFailure(Problem::NotRegularFile), -1;
    if (info.st_size > MaxFileBytes)
        return failure = readFailure(Problem::TooLarge), -1;

    // The name may have been replaced since the look, so check what was opened.
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure = readFailure(Problem::CannotOpen, errno), -1;
    const int error = ::fstat(fd, &info) != 0 ? errno : 0;
    if (error != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxFileBytes) {
        ::close(fd);
        failure = error != 0               ? readFailure(Problem::CannotOpen, error)
                  : !S_ISREG(info.st_mode) ? readFailure(Problem::NotRegularFile)
                                           : readFailure(Problem::TooLarge);
        return -1;
    }
    size = qsizetype(info.st_size);
    return fd;
}

// Reads up to room bytes; how many, or -1 with errno set.
// How much a read that reports its progress reads at a time.
constexpr qsizetype ProgressStep = 1024 * 1024;

// progress, when given, hears of before + the bytes read so far, out of fileSize.
qsizetype readUpTo(int fd, char *into, qsizetype room, const ReadProgress &progress = {},
                   qint64 fileSize = -1, qint64 before = 0)
{
    qsizetype filled = 0;
    while (filled < room) {
        // In pieces only for whoever follows the progress: one read is quickest.
        const qsizetype wanted = progress ? std::min<qsizetype>(room - filled, ProgressStep) : room - filled;
        const ssize_t got = ::read(fd, into + filled, size_t(wanted));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        filled += got;
        if (progress)
            progress(before + filled, fileSize);
    }
    return filled;
}

// Reads an opened question file from its start; size is what it held when
// it was looked at.
ReadResult readOpenedFile(int fd, qsizetype size, const ReadProgress &progress = {})
{
    // One byte more than the file's size lets the end be seen without growing
    // the buffer. A file that grows while it is read is read to its end, but
    // never more than one byte past the limit.
    QByteArray bytes(size + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        const qsizetype got =
            readUpTo(fd, bytes.data() + filled, bytes.size() - filled, progress, size, filled);
        if (got < 0)
            return readFailure(Problem::CannotOpen, errno);
        filled += got;
        if (filled < bytes.size())
            break;
        if (filled > MaxFileBytes)
            return readFailure(Problem::TooLarge);
        bytes.resize(std::min<qsizetype>(filled + 64 * 1024, MaxFileBytes + 1));
    }
    bytes.truncate(filled);

    ReadResult result;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace

ReadResult readQuestionFile(const QByteArray &native, const ReadProgress &progress)
{
    ReadResult failure;
    qsizetype size = 0;
    const int fd = openQuestionFile(native, size, failure);
    if (fd < 0)
        return failure;
    const FdCloser closer(fd);
    return readOpenedFile(fd, size, progress);
}

namespace {

// decodeQuestionBytes into a target. Nothing when the bytes were decoded in
// place and then turned out to need a second look (a damaged or joined file):
// the caller reads them again and decodes them apart from their text.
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

} // namespace

Decoded decodeQuestionBytes(const QByteArray &bytes)
{
    Target apart;
    return *decodeBytes(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), apart);
}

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

        if (tab >= 0) {
            if (count == MaxRecords)
                return refusedRecords(Problem::TooManyRecords, line);
            if (tab - start > MaxFieldLength)
                return refusedRecords(Problem::QuestionTooLong, line);
            if (end - tab - 1 > MaxFieldLength)
                return refusedRecords(Problem::AnswerTooLong, line);
            ++count;
            questions.push_back({qint32(start), qint32(tab - start)});
            answers.push_back({qint32(tab + 1), qint32(end - tab - 1)});
        } else if (!isBlankLine(p + start, end - start) && !isEndOfFileMark(p + start, end - start)) {
            // Only blank lines and a line of an end-of-file mark are no records.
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

Loaded parseQuestionBytes(const QByteArray &bytes)
{
    try {
        return fromDecoded(decodeQuestionBytes(bytes));
    } catch (const std::bad_alloc &) {
        return outOfMemory();
    }
}

namespace {

Loaded readFailed(ReadResult &&read)
{
    Loaded loaded;
    loaded.problem = read.problem;
    loaded.systemError = std::move(read.systemError);
    loaded.systemErrno = read.systemErrno;
    return loaded;
}

// Reads the opened file again from its start, then decodeQuestionBytes: the
// bytes and the text side by side. The same descriptor, not the name again,
// so it is the same file, and one whose path is too long for a single call
// needs no second walk to it.
Loaded loadApart(int fd)
{
    struct stat info {};
    if (::lseek(fd, 0, SEEK_SET) != 0 || ::fstat(fd, &info) != 0)
        return readFailed(readFailure(Problem::CannotOpen, errno));
    if (info.st_size > MaxFileBytes)
        return readFailed(readFailure(Problem::TooLarge));
    ReadResult read = readOpenedFile(fd, qsizetype(info.st_size));
    if (read.problem != Problem::None)
        return readFailed(std::move(read));
    Decoded decoded = decodeQuestionBytes(read.bytes);
    read.bytes = QByteArray(); // the raw bytes need not outlive the split
    return fromDecoded(std::move(decoded));
}

} // namespace

Loaded loadQuestionFile(const QByteArray &folder, const QByteArray &fileName, const ReadProgress &progress)
{
    try {
        const QByteArray path = questionFilePath(folder, fileName);
        ReadResult failure;
        qsizetype size = 0;
        const int fd = openQuestionFile(path, size, failure);
        if (fd < 0)
            return readFailed(std::move(failure));
        FdCloser closer(fd);

        // The bytes go to the upper end of the text they decode into (see
        // Target), one byte more than the file's size to see its end.
        constexpr qsizetype Slack = 64;
        const qsizetype room = size + 1;
        QString buffer(size + Slack, Qt::Uninitialized);
        char *const bytes = reinterpret_cast<char *>(buffer.data()) + 2 * buffer.size() - room;
        const qsizetype filled = readUpTo(fd, bytes, room, progress, size);
        if (filled < 0)
            return readFailed(readFailure(Problem::CannotOpen, errno));
        if (filled == room) {
            // Grown since it was looked at: read as it is now.
            buffer = QString();
            return loadApart(fd);
        }
        std::optional<Decoded> decoded;
        {
            Target inPlace(std::move(buffer));
            decoded = decodeBytes(reinterpret_cast<const uchar *>(bytes), filled, inPlace);
        }
        if (!decoded) // damaged or joined: its bytes are wanted again
            return loadApart(fd);
        return fromDecoded(std::move(*decoded));
    } catch (const std::bad_alloc &) {
        // Everything allocated on the way has been given back; the caller
        // keeps what it had.
        return outOfMemory();
    }
}

namespace {

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Utf8:
        return refusaltext::Utf8Name;
    case Encoding::Utf16:
        return refusaltext::Utf16Name;
    }
    return refusaltext::ShiftJisName;
}

} // namespace

QString refusalMessage(const QByteArray &fileName, const Loaded &loaded)
{
    const QChar cr(13);
    QString reason;
    switch (loaded.problem) {
    case Problem::None:
        return QString();
    case Problem::CannotOpen:
        if (loaded.systemErrno == ENOENT || loaded.systemErrno == ENOTDIR)
            reason = refusaltext::NotFound;
        else if (loaded.systemErrno == EACCES || loaded.systemErrno == EPERM)
            reason = refusaltext::NoPermission;
        else if (!loaded.systemError.isEmpty())
            reason = refusaltext::ReadFailedBecause.arg(loaded.systemError);
        else
            reason = refusaltext::ReadFailed;
        break;
    case Problem::NotRegularFile:
        reason = refusaltext::NotRegularFile;
        break;
    case Problem::TooLarge:
        reason = refusaltext::TooLarge;
        break;
    case Problem::BadEncoding:
        if (loaded.line > 0)
            reason = refusaltext::BadByte.arg(loaded.line).arg(encodingName(loaded.encoding));
        else
            reason = refusaltext::CannotConvert.arg(encodingName(loaded.encoding));
        break;
    case Problem::EncodingChanges:
        reason =
            refusaltext::EncodingChanges.arg(loaded.line)
                .arg(encodingName(loaded.encoding))
                .arg(encodingName(loaded.encoding == Encoding::Utf8 ? Encoding::ShiftJis : Encoding::Utf8))
            + cr + refusaltext::SaveInOneEncoding;
        break;
    case Problem::NulCharacter:
        // A file with its mark is text in a known encoding: no advice about a missing mark.
        if (loaded.encoding == Encoding::Utf16)
            reason = refusaltext::NulCharacterInText.arg(loaded.line);
        else
            reason = refusaltext::NulCharacter.arg(loaded.line) + cr + refusaltext::SaveAgain;
        break;
    case Problem::Utf32:
        reason = refusaltext::Utf32 + cr + refusaltext::SaveAgainWithUtf16;
        break;
    case Problem::NoTab:
        reason = refusaltext::NoTab.arg(loaded.line) + cr + refusaltext::SeparateByTab;
        break;
    case Problem::NoRecords:
        reason = refusaltext::NoRecords;
        break;
    case Problem::TooManyRecords:
        reason = refusaltext::TooManyRecords.arg(MaxRecords).arg(loaded.line).arg(MaxRecords + 1);
        break;
    case Problem::QuestionTooLong:
    case Problem::AnswerTooLong:
        reason = refusaltext::FieldTooLong.arg(loaded.line)
                     .arg(loaded.problem == Problem::QuestionTooLong ? refusaltext::QuestionField
                                                                     : refusaltext::AnswerField)
                     .arg(MaxFieldLength);
        break;
    case Problem::OutOfMemory:
        reason = refusaltext::OutOfMemory;
        break;
    }
    return refusaltext::Heading.arg(displayName(fileName)) + cr + reason;
}

} // namespace drillfile
