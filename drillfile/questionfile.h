#pragma once

// Reading and splitting question files: one record per line, question, Tab,
// answer. Bytes come in, records or a refusal with its reason and line come
// out; nothing here touches the drill state or any window.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace drillfile {

inline constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
inline constexpr int MaxRecords = 32767;

enum class Problem {
    None,
    CannotOpen,     // missing, no permission, or a read error
    NotRegularFile, // a folder, FIFO, socket or device
    TooLarge,       // more than MaxFileBytes
    BadEncoding,    // bytes invalid in Shift-JIS (or in UTF-8, for a UTF-8 file)
    NoTab,          // a non-empty line without a Tab
    NoRecords,
    TooManyRecords, // more than MaxRecords
};

struct ReadResult {
    QByteArray bytes;
    Problem problem = Problem::None;
    QString systemError; // the OS's wording, when opening or reading failed
    int systemErrno = 0; // lets the refusal say "missing" or "no permission" in Japanese
};

// The program folder, one "/" and the bare file name.
QString questionFilePath(const QString &folder, const QString &fileName);

// Reads the whole file as raw bytes. Never creates, writes or locks anything
// and never blocks on a FIFO.
ReadResult readQuestionFile(const QString &path);

enum class Encoding {
    ShiftJis, // code page 932; also every pure-ASCII file
    Utf8,
};

struct Decoded {
    QString text;
    Encoding encoding = Encoding::ShiftJis;
    Problem problem = Problem::None;
    int line = 0; // 1-based line of the first bad byte
};

// Shift-JIS (code page 932), or UTF-8 when the bytes start with its
// byte-order mark or are valid UTF-8 holding a non-ASCII character.
Decoded decodeQuestionBytes(const QByteArray &bytes);

struct Records {
    // Index 0 exists and stays empty: questions are numbered from 1.
    QStringList questions{QString()};
    QStringList answers{QString()};
    Problem problem = Problem::None;
    int line = 0; // 1-based line where the problem lies, 0 when none applies

    int count() const { return int(questions.size()) - 1; }
};

// Splits decoded text into records. CR LF, LF and CR each end a line; blank
// lines are skipped; a last line without a line end counts when it holds a Tab.
Records splitRecords(const QString &text);

struct Loaded {
    QString fileText;
    Records records;
    Encoding encoding = Encoding::ShiftJis;
    Problem problem = Problem::None;
    int line = 0;
    QString systemError;
    int systemErrno = 0;
};

// decodeQuestionBytes then splitRecords.
Loaded parseQuestionBytes(const QByteArray &bytes);

// readQuestionFile then parseQuestionBytes.
Loaded loadQuestionFile(const QString &folder, const QString &fileName);

// The Japanese text of the refusal box, naming the file, the reason and, where
// one applies, the line. Line breaks are carriage returns (character 13).
QString refusalMessage(const QString &fileName, const Loaded &loaded);

} // namespace drillfile
