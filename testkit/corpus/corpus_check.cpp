// Loads every entry of a stream written by make_corpus.py through the loader,
// from its bytes and from a file (decoded in place), and checks it: an honest
// file loads, and its text is exactly what Python decoded from it; a damaged
// one is refused with the problem, line and encoding the entry names. Prints
// the counts and every miss.
//
//   make_corpus.py - | corpus_check - [--damaged-must-pass]
//   corpus_check CORPUS_FILE [--damaged-must-pass]
//
// Exits 1 when an honest file is refused or garbled, or, with
// --damaged-must-pass, when a damaged file is not refused as expected.

#include "drillfile/questionfile.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

using drillfile::Encoding;
using drillfile::Problem;

namespace {

const char *problemName(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return "None";
    case Problem::BadEncoding:
        return "BadEncoding";
    case Problem::EncodingChanges:
        return "EncodingChanges";
    case Problem::NulCharacter:
        return "NulCharacter";
    case Problem::NoTab:
        return "NoTab";
    case Problem::NoRecords:
        return "NoRecords";
    default:
        return "other";
    }
}

const char *encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Utf8:
        return "Utf8";
    case Encoding::Utf16:
        return "Utf16";
    }
    return "ShiftJis";
}

// Line ends and Tabs written out, so that a miss stays on one line.
QString visible(QString text)
{
    return text.replace(u'\\', QLatin1String("\\\\"))
        .replace(u'\t', QLatin1String("\\t"))
        .replace(u'\r', QLatin1String("\\r"))
        .replace(u'\n', QLatin1String("\\n"));
}

// The first character where two texts differ, with a few around it.
QString firstDifference(const QString &actual, const QString &expected)
{
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 8);
    return QStringLiteral("at %1: \"%2\" for \"%3\"")
        .arg(i)
        .arg(visible(actual.mid(from, 20)), visible(expected.mid(from, 20)));
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// Exactly size bytes, or fewer at the end of the stream: a pipe hands a large
// entry over in parts.
QByteArray readExactly(QIODevice &device, qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        const QByteArray part = device.read(size - bytes.size());
        if (part.isEmpty())
            break;
        bytes += part;
    }
    return bytes;
}

struct Tally {
    qint64 files = 0;
    qint64 misses = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: corpus_check CORPUS [--damaged-must-pass]\n");
        return 2;
    }
    const bool damagedMustPass = argc > 2 && std::strcmp(argv[2], "--damaged-must-pass") == 0;
    // Read entry by entry: the whole corpus is larger than it is worth holding.
    QFile file;
    bool opened = false;
    if (std::strcmp(argv[1], "-") == 0) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(QFile::decodeName(argv[1]));
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        std::fprintf(stderr, "corpus_check: cannot read %s\n", argv[1]);
        return 2;
    }

    // Each entry is also written here and loaded from there.
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "corpus_check: cannot make a folder for the files\n");
        return 2;
    }

    QMap<QString, Tally> tallies; // by kind, expected problem and encoding
    qint64 honestMisses = 0, damagedMisses = 0, entries = 0;
    for (;;) {
        const QByteArray header = file.readLine();
        if (header.isEmpty())
            break;
        const QList<QByteArray> fields = header.chopped(1).split('\t');
        if (!header.endsWith('\n') || fields.size() < 7) {
            std::fprintf(stderr, "corpus_check: bad entry header after %lld entries\n",
                         static_cast<long long>(entries));
            return 2;
        }
        const QByteArray kind = fields[0], encoding = fields[1], problem = fields[2];
        const int line = fields[3].toInt();
        const qsizetype size = fields[4].toLongLong(), expectedSize = fields[5].toLongLong();
        const QByteArray label = fields.mid(6).join('\t');
        const QByteArray bytes = readExactly(file, size);
        const QString expected = QString::fromUtf8(readExactly(file, expectedSize));
        if (bytes.size() != size) {
            std::fprintf(stderr, "corpus_check: the corpus is cut off\n");
            return 2;
        }
        ++entries;

        const bool honest = kind == "honest";
        // What is wrong with a result, or nothing.
        const auto missOf = [&](const drillfile::Loaded &loaded) {
            if (honest && loaded.problem != Problem::None) {
                return QStringLiteral("refused: %1 at line %2 as %3")
                    .arg(problemName(loaded.problem))
                    .arg(loaded.line)
                    .arg(encodingName(loaded.encoding));
            }
            if (honest
                && (loaded.records.questions.text() != expected
                    // ASCII reads the same in all three, and is counted as Shift-JIS.
                    || (encodingName(loaded.encoding) != encoding && !isAscii(bytes)))) {
                return QStringLiteral("garbled: read as %1, %2")
                    .arg(encodingName(loaded.encoding),
                         firstDifference(loaded.records.questions.text(), expected));
            }
            if (!honest
                && (problemName(loaded.problem) != problem || loaded.line != line
                    || encodingName(loaded.encoding) != encoding)) {
                return QStringLiteral("expected %1 at line %2 as %3, got %4 at line %5 as %6")
                    .arg(QString::fromLatin1(problem))
                    .arg(line)
                    .arg(QString::fromLatin1(encoding))
                    .arg(problemName(loaded.problem))
                    .arg(loaded.line)
                    .arg(encodingName(loaded.encoding));
            }
            return QString();
        };
        QString miss = missOf(drillfile::parseQuestionBytes(bytes));
        if (miss.isEmpty()) {
            // A new file each time: rewriting one in place makes the file
            // system write the old one out first.
            QFile written(folder.filePath(QStringLiteral("entry.txt")));
            written.remove();
            if (!written.open(QIODevice::WriteOnly) || written.write(bytes) != size) {
                std::fprintf(stderr, "corpus_check: cannot write %s\n", qPrintable(written.fileName()));
                return 2;
            }
            written.close();
            miss = missOf(drillfile::loadQuestionFile(QFile::encodeName(folder.path()), "entry.txt"));
            if (!miss.isEmpty())
                miss = QStringLiteral("from a file, ") + miss;
        }
        Tally &tally = tallies[QString::fromLatin1(kind + ' ' + problem + ' ' + encoding)];
        ++tally.files;
        if (!miss.isEmpty()) {
            ++tally.misses;
            ++(honest ? honestMisses : damagedMisses);
            std::printf("miss %s: %s\n", label.constData(), qPrintable(miss));
        }
    }
    if (entries == 0) {
        std::fprintf(stderr, "corpus_check: the corpus is empty\n");
        return 2;
    }

    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
        std::printf("%s: %lld files, %lld right, %lld missed\n", qPrintable(it.key()),
                    static_cast<long long>(it->files), static_cast<long long>(it->files - it->misses),
                    static_cast<long long>(it->misses));
    }
    qint64 damaged = 0;
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("damaged")))
            damaged += it->files;
    }
    std::printf("honest: %lld files, %lld refused or garbled; damaged: %lld files, %lld refused as expected "
                "(%.2f %%), %lld missed\n",
                static_cast<long long>(entries - damaged), static_cast<long long>(honestMisses),
                static_cast<long long>(damaged), static_cast<long long>(damaged - damagedMisses),
                damaged ? 100.0 * double(damaged - damagedMisses) / double(damaged) : 100.0,
                static_cast<long long>(damagedMisses));
    return honestMisses > 0 || (damagedMustPass && damagedMisses > 0) ? 1 : 0;
}
