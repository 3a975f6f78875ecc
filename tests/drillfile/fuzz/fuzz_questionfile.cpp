// libFuzzer target: any bytes go in, records or a refusal come out, and the
// result always keeps the loader's promises. The bytes are also loaded from a
// file, where they are decoded in place and in pieces, alone and behind ASCII
// lines that move the end of a piece into them.

#include "drillfile/plausibility.h"
#include "drillfile/questionfile.h"
#include "tests/support/decodedinone.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <iconv.h>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

bool holdsAny(QStringView text, const char16_t *chars)
{
    for (const QChar c : text) {
        for (const char16_t *p = chars; *p; ++p) {
            if (c == QChar(*p))
                return true;
        }
    }
    return false;
}

// The code page 932 reading, or nothing when the bytes are not valid so.
std::optional<QString> cp932(const char *data, size_t size)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    require(cd != reinterpret_cast<iconv_t>(-1), "iconv knows CP932");
    char *in = const_cast<char *>(data);
    size_t inLeft = size;
    QByteArray utf8;
    bool valid = true;
    while (inLeft > 0 && valid) {
        char buffer[4096];
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        valid = iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1) || errno == E2BIG;
        utf8.append(buffer, out - buffer);
    }
    iconv_close(cd);
    if (!valid)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

// What a UTF-8 reading of bytes holds: well-formed multi-byte characters,
// stray bytes (a character cut short counting as one), and where the first
// stray stands. Written apart from the loader's, to check it.
struct Utf8Reading {
    QString text; // each stray as U+FFFD
    size_t characters = 0;
    size_t strays = 0;
    size_t firstStray = SIZE_MAX;
};

Utf8Reading readUtf8(const uint8_t *p, size_t n)
{
    Utf8Reading reading;
    for (size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            reading.text += QChar(p[i]);
            ++i;
            continue;
        }
        size_t length = 0;
        while (length < 4 && i + length < n
               && QByteArrayView(p + i, qsizetype(length + 1)).isValidUtf8() == false)
            ++length;
        if (length < 4 && i + length < n) {
            ++reading.characters;
            // By hand: QString::fromUtf8 drops a byte-order mark, which inside
            // the text is a character like any other.
            char32_t c = p[i] & (0x7F >> (length + 1));
            for (size_t k = 1; k <= length; ++k)
                c = c << 6 | (p[i + k] & 0x3F);
            reading.text += QChar::fromUcs4(c);
            i += length + 1;
            continue;
        }
        if (reading.firstStray == SIZE_MAX)
            reading.firstStray = i;
        ++reading.strays;
        reading.text += QChar::ReplacementCharacter;
        const size_t wanted = p[i] >= 0xF0 ? 4 : p[i] >= 0xE0 ? 3 : p[i] >= 0xC2 ? 2 : 1;
        size_t k = 1;
        while (k < wanted && i + k < n && (p[i + k] & 0xC0) == 0x80)
            ++k;
        i += k;
    }
    return reading;
}

// Loads bytes from a file of a folder made once for the run.
drillfile::Loaded loadedFromFile(const QByteArray &bytes)
{
    static QTemporaryDir folder;
    require(folder.isValid(), "a folder for the files");
    QFile file(folder.filePath(QStringLiteral("f.txt")));
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
            "the file is written");
    file.close();
    return drillfile::loadQuestionFile(QFile::encodeName(folder.path()), "f.txt");
}

bool sameResult(const drillfile::Loaded &a, const drillfile::Loaded &b)
{
    return a.problem == b.problem && a.line == b.line && a.encoding == b.encoding
           && a.records.questions == b.records.questions && a.records.answers == b.records.answers;
}

// An accepted file holds exactly the text one decode of it gives.
void requireDecodedAsInOne(const QByteArray &bytes, const drillfile::Loaded &loaded, const char *what)
{
    if (loaded.problem != drillfile::Problem::None)
        return;
    const std::optional<QString> expected = questionFileInOne(bytes, loaded.encoding);
    require(expected && loaded.records.questions.text() == *expected, what);
}

// The same bytes after their byte-order mark and ASCII lines of the mark's
// encoding, so many that the UTF-8 decoder's first piece (16 KiB) ends
// inside them, at a byte the fuzzer chooses.
QByteArray behindAsciiLines(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
    const qsizetype mark = utf16 ? 2 : bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    const qsizetype body = bytes.size() - mark;
    const qsizetype into = body > 0 ? std::min<qsizetype>(data[size - 1] % body, 16000) : 0;
    const qsizetype ascii = 16 * 1024 - into;
    QByteArray lines = QByteArray("q\ta\n").repeated(int(ascii / 4 - 2));
    lines += QByteArray(ascii - lines.size() - 3, 'w') + "\tw\n";
    if (utf16) {
        QByteArray wide;
        for (const char c : lines)
            wide += bytes.startsWith("\xff\xfe") ? QByteArray(1, c) + '\0' : '\0' + QByteArray(1, c);
        lines = wide;
    }
    return bytes.left(mark) + lines + bytes.mid(mark);
}

int lineOf(const uint8_t *p, size_t offset)
{
    int line = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (p[i] == '\n' || (p[i] == '\r' && !(i + 1 < offset && p[i + 1] == '\n')))
            ++line;
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace drillfile;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const Loaded loaded = parseQuestionBytes(bytes);
    const Records &records = loaded.records;

    require(records.questions.size() == records.answers.size(), "as many answers as questions");
    require(records.questions.at(0).isEmpty(), "question 0 empty");
    require(records.answers.at(0).isEmpty(), "answer 0 empty");

    if (loaded.problem == Problem::None) {
        require(records.problem == Problem::None, "split agrees with the result");
        require(loaded.line == 0, "no line without a problem");
        require(records.count() >= 1 && records.count() <= MaxRecords, "record count in range");
        for (qsizetype i = 1; i < records.questions.size(); ++i) {
            require(!holdsAny(records.questions.view(i), u"\t\r\n"), "no Tab, CR or LF in a question");
            require(!holdsAny(records.answers.view(i), u"\r\n"), "no CR or LF in an answer");
            require(records.questions.view(i).size() <= MaxFieldLength
                        && records.answers.view(i).size() <= MaxFieldLength,
                    "no field longer than the window shows quickly");
            require(!records.questions.view(i).contains(QChar(0))
                        && !records.answers.view(i).contains(QChar(0)),
                    "no NUL in a field");
            const auto blank = [](QStringView field) {
                return std::all_of(field.begin(), field.end(), [](QChar c) { return c.isSpace(); });
            };
            QStringView answer = records.answers.view(i);
            if (answer.endsWith(QChar(0x1A)))
                answer.chop(1);
            require(!blank(records.questions.view(i)) || !blank(answer),
                    "no record of blanks and Tabs alone, nor of them before the end-of-file mark");
        }
    } else {
        require(records.count() == 0, "a refusal holds no records");
        const bool needsLine =
            loaded.problem == Problem::NoTab || loaded.problem == Problem::BadEncoding
            || loaded.problem == Problem::EncodingChanges || loaded.problem == Problem::NulCharacter
            || loaded.problem == Problem::TooManyRecords || loaded.problem == Problem::QuestionTooLong
            || loaded.problem == Problem::AnswerTooLong;
        require(needsLine ? loaded.line >= 1 : loaded.line == 0, "a line exactly where one applies");
        require(!refusalMessage("f.txt", loaded).isEmpty(), "a refusal has a message");
    }

    // Bytes valid as code page 932 and not as UTF-8, without a byte-order
    // mark, are Shift-JIS: refused for their encoding only as damaged UTF-8
    // (few strays among well-formed UTF-8 characters, at the first of them,
    // and a UTF-8 reading more plausible than the Shift-JIS one) or as two
    // files joined.
    const bool marked =
        (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
        || (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        || (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0xFE && data[3] == 0xFF);
    const std::optional<QString> shiftJis =
        marked || std::memchr(data, 0, size) != nullptr || QByteArrayView(data, qsizetype(size)).isValidUtf8()
            ? std::nullopt
            : cp932(reinterpret_cast<const char *>(data), size);
    if (shiftJis) {
        if (loaded.problem == Problem::BadEncoding) {
            const Utf8Reading utf8 = readUtf8(data, size);
            require(loaded.encoding == Encoding::Utf8 && utf8.characters > 0
                        && utf8.strays * 4 <= utf8.characters + 3
                        && loaded.line == lineOf(data, utf8.firstStray)
                        && Plausibility::of(utf8.text) > Plausibility::of(*shiftJis),
                    "valid Shift-JIS refused for its encoding only as damaged UTF-8");
        } else if (loaded.problem == Problem::EncodingChanges) {
            require(loaded.line > 1, "a change of encoding after the first line");
        } else {
            require(loaded.problem != Problem::Utf32 && loaded.problem != Problem::NulCharacter,
                    "valid Shift-JIS is not refused for its encoding");
        }
    }

    // Decoded in place and in pieces, the bytes give what they give apart,
    // and that is what one decode of them gives.
    requireDecodedAsInOne(bytes, loaded, "the text is what one decode gives");
    require(sameResult(loadedFromFile(bytes), loaded), "a file loads as its bytes do");
    const QByteArray padded = behindAsciiLines(data, size);
    const Loaded paddedLoaded = loadedFromFile(padded);
    requireDecodedAsInOne(padded, paddedLoaded, "the text behind ASCII lines is what one decode gives");
    require(sameResult(paddedLoaded, parseQuestionBytes(padded)),
            "a file behind ASCII lines loads as its bytes do");

    // Nothing global: the same bytes give the same result.
    const Loaded again = parseQuestionBytes(bytes);
    require(again.problem == loaded.problem && again.line == loaded.line
                && again.records.questions == records.questions && again.records.answers == records.answers,
            "parsing is repeatable");
    return 0;
}
