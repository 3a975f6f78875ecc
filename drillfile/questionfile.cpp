#include "drillfile/questionfile.h"

#include "drillfile/filenames.h"
#include "drillfile/refusaltexts.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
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

// Whether bytes that are not all well-formed UTF-8 still read as UTF-8 with
// bad bytes rather than as Shift-JIS. Japanese in UTF-8 is almost all
// three-byte characters; Shift-JIS text forms a well-formed UTF-8 character
// only now and then (half-width katakana pairs, a level-2 kanji before a
// lead byte), and most of its lead bytes (0x81-0x9F) fit no UTF-8 character.
// So it is UTF-8 when a long stretch of UTF-8 comes before the first bad byte
// (Shift-JIS lines added to a UTF-8 file), or when the first few thousand
// non-ASCII characters hold more well-formed multi-byte ones than strays.
bool readsAsDamagedUtf8(const uchar *p, qsizetype n, qsizetype from)
{
    constexpr qsizetype LongStretch = 16; // characters, beyond what Shift-JIS makes by chance
    constexpr qsizetype Sample = 4096;    // characters and strays: enough to tell, cheap on any file
    qsizetype characters = 0;             // well-formed multi-byte UTF-8 characters
    qsizetype strays = 0;                 // bytes that belong to none
    for (qsizetype i = from; i < n && characters + strays < Sample;) {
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
        if (strays == 0 && characters >= LongStretch)
            return true;
        ++strays;
        ++i;
    }
    return characters > strays;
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

Decoded decodeCp932(const char *data, qsizetype size)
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
    QString text(size, Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(text.data());
    const size_t chunkUnits = std::min<size_t>(size_t(size), 16 * 1024);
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
        decoded.problem = Problem::BadEncoding;
        decoded.line = lineAt(data, in - data);
        return decoded;
    }
    text.resize(dst - reinterpret_cast<const char16_t *>(text.constData()));
    shrinkToFit(text);
    decoded.text = std::move(text);
    return decoded;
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
Decoded decodeUtf16(const uchar *p, qsizetype n, bool bigEndian)
{
    const qsizetype units = n / 2;
    QString text(units, Qt::Uninitialized);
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

// What some old editors write as the very last byte of a file.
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
    if (loaded.problem == Problem::None)
        loaded.fileText = std::move(decoded.text);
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

ReadResult readQuestionFile(const QByteArray &native)
{
    // A path too long for one call is opened from its folder.
    int folder = AT_FDCWD;
    QByteArray name = native;
    if (native.size() >= PATH_MAX) {
        const qsizetype slash = native.lastIndexOf('/');
        folder = openFolder(slash > 0 ? native.left(slash) : QByteArray("/"), O_PATH);
        if (folder < 0)
            return readFailure(Problem::CannotOpen, errno);
        name = native.mid(slash + 1);
    }
    const FdCloser folderCloser(folder);

    // Look before opening: opening a device or a FIFO can have effects of its own.
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, 0) != 0)
        return readFailure(Problem::CannotOpen, errno);
    if (!S_ISREG(info.st_mode))
        return readFailure(Problem::NotRegularFile);
    if (info.st_size > MaxFileBytes)
        return readFailure(Problem::TooLarge);

    // The name may have been replaced since the look, so check what was opened.
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return readFailure(Problem::CannotOpen, errno);
    const FdCloser closer(fd);
    if (::fstat(fd, &info) != 0)
        return readFailure(Problem::CannotOpen, errno);
    if (!S_ISREG(info.st_mode))
        return readFailure(Problem::NotRegularFile);
    if (info.st_size > MaxFileBytes)
        return readFailure(Problem::TooLarge);

    // One byte more than the file's size lets the end be seen without growing
    // the buffer. A file that grows while it is read is read to its end, but
    // never more than one byte past the limit.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > MaxFileBytes)
                return readFailure(Problem::TooLarge);
            bytes.resize(std::min<qsizetype>(filled + 64 * 1024, MaxFileBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return readFailure(Problem::CannotOpen, errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);

    ReadResult result;
    result.bytes = std::move(bytes);
    return result;
}

Decoded decodeQuestionBytes(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();

    if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)))
        return decodeUtf16(p + 2, n - 2, p[0] == 0xFE);

    const bool utf8Mark = n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    const qsizetype start = utf8Mark ? 3 : 0;
    // Refused before anything is decoded: a NUL never stands in text, and a
    // large file of them should cost no memory beyond its bytes.
    if (const void *nul = std::memchr(p + start, 0, size_t(n - start)))
        return refusedDecoding(utf8Mark ? Encoding::Utf8 : Encoding::ShiftJis, Problem::NulCharacter,
                               lineAt(bytes.constData(), static_cast<const char *>(nul) - bytes.constData()));

    const qsizetype ascii = start + asciiPrefix(p + start, n - start);
    if (!utf8Mark && ascii == n) {
        // Code page 932 and UTF-8 agree on every ASCII byte, 0x5C and 0x7E included.
        Decoded decoded;
        decoded.text = QString::fromLatin1(bytes.constData(), n);
        return decoded;
    }
    // Qt's check scans well-formed UTF-8 faster than firstBadUtf8; only a file
    // that fails it needs the offset of its first bad byte.
    const bool wellFormed = QByteArrayView(p + ascii, n - ascii).isValidUtf8();
    const qsizetype bad = wellFormed ? -1 : firstBadUtf8(p, n, ascii);
    if (bad >= 0 && (utf8Mark || readsAsDamagedUtf8(p, n, ascii)))
        return refusedDecoding(Encoding::Utf8, Problem::BadEncoding, lineAt(bytes.constData(), bad));
    if (bad >= 0)
        return decodeCp932(bytes.constData(), n);

    Decoded decoded;
    decoded.encoding = Encoding::Utf8;
    decoded.text = QString::fromUtf8(bytes.constData() + start, n - start);
    shrinkToFit(decoded.text);
    return decoded;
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
        const bool ended = end < n;
        qsizetype next = end + 1;
        if (ended && p[end] == u'\r' && next < n && p[next] == u'\n')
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
        } else if (!isBlankLine(p + start, end - start)
                   && !(!ended && isEndOfFileMark(p + start, end - start))) {
            // Only blank lines and an end-of-file mark closing the file are no records.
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

Loaded loadQuestionFile(const QByteArray &folder, const QByteArray &fileName)
{
    try {
        ReadResult read = readQuestionFile(questionFilePath(folder, fileName));
        if (read.problem != Problem::None) {
            Loaded loaded;
            loaded.problem = read.problem;
            loaded.systemError = std::move(read.systemError);
            loaded.systemErrno = read.systemErrno;
            return loaded;
        }
        Decoded decoded = decodeQuestionBytes(read.bytes);
        read.bytes = QByteArray(); // the raw bytes need not outlive the split
        return fromDecoded(std::move(decoded));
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
    case Problem::NulCharacter:
        reason = refusaltext::NulCharacter.arg(loaded.line) + cr + refusaltext::SaveAgain;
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
