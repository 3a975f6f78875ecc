#pragma once

// Reading and splitting question files: one record per line, question, Tab,
// answer. Bytes come in, records or a refusal with its reason, line and
// encoding come out, for the window to word (ui/common/refusalmessage.h);
// nothing here touches the drill state or any window.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace drillfile {

inline constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
inline constexpr int MaxRecords = 32767;
// The longest question or answer, in UTF-16 units. The answer box takes up to
// 32767, but the window lays out a long field in time that grows with its
// length: 4000 Japanese characters without a blank take 15 to 25 ms to show,
// 10000 about 55 ms, and a run of Latin letters grows faster still.
inline constexpr int MaxFieldLength = 4000;

enum class Problem {
    None,
    CannotOpen,      // missing, no permission, or a read error
    NotRegularFile,  // a folder, FIFO, socket or device
    TooLarge,        // more than MaxFileBytes
    BadEncoding,     // bytes invalid in the file's encoding
    EncodingChanges, // UTF-8 up to a line and Shift-JIS from it, or the other way round
    NulCharacter,    // a NUL: not text, or UTF-16 without its byte-order mark
    Utf32,           // UTF-32 with its byte-order mark, which is not read
    NoTab,           // a non-empty line without a Tab
    NoRecords,
    TooManyRecords,  // more than MaxRecords
    QuestionTooLong, // more than MaxFieldLength
    AnswerTooLong,
    OutOfMemory,
};

struct ReadResult {
    QByteArray bytes;
    Problem problem = Problem::None;
    QString systemError; // the OS's wording, when opening or reading failed
    int systemErrno = 0; // lets the refusal say "missing" or "no permission" in Japanese
};

// The program folder, one "/" and the bare file name, all as the file
// system's bytes (see shownname.h).
QByteArray questionFilePath(const QByteArray &folder, const QByteArray &fileName);

// Told the bytes read so far and the file's size while a file is read; it
// runs on the reading thread.
using ReadProgress = std::function<void(qint64 bytesRead, qint64 fileSize)>;

// Reads the whole file as raw bytes. Never creates, writes or locks anything
// and never blocks on a FIFO.
ReadResult readQuestionFile(const QByteArray &path, const ReadProgress &progress = {});

enum class Encoding {
    ShiftJis, // code page 932; also every pure-ASCII file
    Utf8,
    Utf16, // little or big endian, always with its byte-order mark
};

struct Decoded {
    QString text;
    Encoding encoding = Encoding::ShiftJis; // for EncodingChanges, the one before the change
    Problem problem = Problem::None;
    int line = 0; // 1-based line of the first bad byte, or of the change
};

// A byte-order mark decides: UTF-8 or UTF-16 (UTF-32 is refused). Without
// one the bytes are read strictly both as UTF-8 and as code page 932. When
// only one reading is valid the file is in that encoding, except that UTF-8
// with a few bad bytes whose UTF-8 reading is more plausible text than its
// Shift-JIS one (plausibility.h) is refused as UTF-8 at the first of them.
// When both are valid the more plausible reading wins. Bytes valid in neither
// are refused at the line where UTF-8 and Shift-JIS meet (two files joined),
// or else at the first bad byte of the encoding they read best in: UTF-8 when
// they have few bad bytes or read as UTF-8 further than as Shift-JIS. A NUL
// is refused in every encoding.
Decoded decodeQuestionBytes(const QByteArray &bytes);

struct Records;

// The questions (or the answers) of a file, numbered from 1, as slices of the
// one decoded text: a file of 32767 records costs one shared text and a table
// of offsets rather than 65534 strings to allocate and later free. Index 0
// always exists and is the empty field. Copies share the text.
class FieldList {
public:
    qsizetype size() const { return qsizetype(m_spans.size()) + 1; }

    // Field i; out of range gives the empty text.
    QString at(qsizetype i) const { return view(i).toString(); }
    QStringView view(qsizetype i) const
    {
        if (i < 1 || i >= size())
            return {};
        const Span span = m_spans[std::size_t(i - 1)];
        return QStringView(m_text).sliced(span.start, span.length);
    }

    // The text the fields are slices of.
    const QString &text() const { return m_text; }

    QStringList toStringList() const;

    // Same fields, whatever text they were cut from.
    friend bool operator==(const FieldList &a, const FieldList &b);
    friend bool operator!=(const FieldList &a, const FieldList &b) { return !(a == b); }

private:
    friend Records splitRecords(const QString &text);

    // A file of at most 64 MiB decodes to no more UTF-16 units than it has
    // bytes, so 32 bits hold any offset.
    struct Span {
        qint32 start;
        qint32 length;
    };

    QString m_text;
    std::vector<Span> m_spans; // fields 1..size()-1
};

struct Records {
    FieldList questions;
    FieldList answers;
    Problem problem = Problem::None;
    int line = 0; // 1-based line where the problem lies, 0 when none applies

    int count() const { return int(questions.size()) - 1; }
};

// Splits decoded text into records. CR LF, LF and CR each end a line; blank
// lines are skipped, and so is a last line that is only an end-of-file mark
// (0x1A); any other line needs a Tab, the last one too.
Records splitRecords(const QString &text);

struct Loaded {
    Records records; // the fields are slices of the decoded text
    Encoding encoding = Encoding::ShiftJis;
    Problem problem = Problem::None;
    int line = 0;
    QString systemError;
    int systemErrno = 0;
};

// decodeQuestionBytes then splitRecords. Running out of memory is a refusal
// (OutOfMemory), here and in loadQuestionFile.
Loaded parseQuestionBytes(const QByteArray &bytes);

// readQuestionFile then parseQuestionBytes, the same result in less memory:
// the bytes are read into the upper end of the text they decode into, so a
// file takes no more than twice its size in any encoding. A damaged or joined
// file is read a second time to find what to say about it. A pure function of
// the path and the file, safe on any thread.
// progress, when given, hears of the bytes read in steps up to the file's size.
Loaded loadQuestionFile(const QByteArray &folder, const QByteArray &fileName,
                        const ReadProgress &progress = {});

} // namespace drillfile
