/*
 * Feeds question files, each line a question and an answer with a Tab between them, to the
 * drillfile parser and loader and compares what comes back: the records, the detected encoding, or
 * the problem and the line it stands on. Two large tables, one of files that load and one of files
 * that are refused, are each run from memory, from a temporary folder and from a very deep folder,
 * so the ways in cannot drift apart. Other tests look at decoding in pieces, sharing of the text,
 * special files, the size limit, shortage of memory, the messages and the progress reports. The
 * fixture's temporary folder is replaced before each row, so rows leave nothing to one another and
 * may run alone.
 */
#include "drillfile/questionfile.h"

#include "tests/support/addressspacelimit.h"
#include "tests/support/decodedinone.h"
#include "tests/support/deepfolder.h"
#include "tests/support/expectedtexts.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/questionfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using drillfile::Encoding;
using drillfile::Loaded;
using drillfile::Problem;

namespace drillfile {
// Qt Test finds this by argument-dependent lookup, so it stands in the namespace of the enum, and
// it lets a failed QCOMPARE print a name instead of a number. The table is indexed by the
// enumerator's value: it must keep the enum's order, and a new enumerator without a name here
// would read past its end.
char *toString(Problem problem)
{
    static const char *const names[] = {
        "None",          "CannotOpen", "NotRegularFile", "TooLarge",  "BadEncoding",    "EncodingChanges",
        "NulCharacter",  "Utf32",      "NoTab",          "NoRecords", "TooManyRecords", "QuestionTooLong",
        "AnswerTooLong", "OutOfMemory"};
    // Qt Test releases the returned string with delete[], so a copy from qstrdup is handed out and
    // not the literal itself.
    return qstrdup(names[int(problem)]);
}

// The same for Encoding, with the same tie between the order of the names and the enum.
char *toString(Encoding encoding)
{
    static const char *const names[] = {"ShiftJis", "Utf8", "Utf16"};
    return qstrdup(names[int(encoding)]);
}
} // namespace drillfile

namespace {

// Byte fixtures may hold NUL; sizeof keeps every byte of the literal.
#define B(literal) QByteArray(literal, sizeof(literal) - 1)

// Spells a string as UTF-16 code units, so surrogates and lookalike characters can be told apart
// in the tables. QString copies the units, so the result outlives the list. For example {0xD83D,
// 0xDC36} is one character of two units.
QString u16(std::initializer_list<char16_t> units)
{
    return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size()));
}

QByteArray repeatedRecords(int records, const QByteArray &last = QByteArray())
{
    return QByteArray("q\ta\r\n").repeated(records) + last;
}

// Turns a u"" literal into a QString. Reading stops at the terminating zero, so text with a NUL
// inside has to go through u16() instead.
QString t(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// What refusesFromFolder() puts at the path before it asks for the file to be loaded.
enum class Setup { Missing, Directory, Fifo, DanglingSymlink, SymlinkToDirectory, NoPermission, TooLarge };

} // namespace

// Qt Test carries table values in QVariant, so the types used in addColumn and QFETCH are made
// known here. The macro has to stand at global scope, which is why it comes after the anonymous
// namespace is closed.
Q_DECLARE_METATYPE(drillfile::Problem)
Q_DECLARE_METATYPE(drillfile::Encoding)
Q_DECLARE_METATYPE(drillfile::Loaded)
Q_DECLARE_METATYPE(Setup)

class TestQuestionFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void loadsRecords_data();
    void loadsRecords();
    void refusesContent_data();
    void refusesContent();
    // The same files from a folder, where the bytes are decoded in place.
    void loadsRecordsFromFolder_data() { loadsRecords_data(); }
    void loadsRecordsFromFolder();
    void refusesContentFromFolder_data() { refusesContent_data(); }
    void refusesContentFromFolder();
    // And from a folder whose path no single call takes: a damaged or joined
    // file, read a second time, is read from there too.
    void loadsRecordsFromDeepFolder_data() { loadsRecords_data(); }
    void loadsRecordsFromDeepFolder();
    void refusesContentFromDeepFolder_data() { refusesContent_data(); }
    void refusesContentFromDeepFolder();
    // Whatever its size and wherever the decoders' pieces end, inside a
    // character or not, a file loads with the text one decode of it gives.
    void decodesAsInOne_data();
    void decodesAsInOne();
    void splitsDecodedText();
    void fieldsAreSlicesOfTheText();
    void fieldListsCompareFields_data();
    void fieldListsCompareFields();

    void path_data();
    void path();

    void loadsFromFolder_data();
    void loadsFromFolder();
    void refusesFromFolder_data();
    void refusesFromFolder();
    void refusesWithoutOpening_data();
    void refusesWithoutOpening();
    void sizeLimit_data();
    void sizeLimit();
    void outOfMemory_data();
    void outOfMemory();
    void readingTellsItsProgress_data();
    void readingTellsItsProgress();

    void message_data();
    void message();

private:
    // Returns false when the file cannot be opened or takes fewer bytes than given; callers wrap
    // it in QVERIFY.
    bool writeFile(const QString &name, const QByteArray &content);

    // Owns the folder of the current row. Assigning a new one in init() deletes the previous
    // folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and again before each of its data rows, so a file
// such as words.txt is never left over from the row before. If the check fails, Qt Test does not
// run the row.
void TestQuestionFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Creates the file in the row's folder, or empties and rewrites one already there. The QFile goes
// out of scope on return, which flushes and closes it, so a load that follows reads the finished
// file.
bool TestQuestionFile::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(m_dir->filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The table of files that must load, shared by the tests from memory, from a folder and from a
// deep folder. The expected lists start with the first record; the empty element that the parser
// puts before it is left out here and cut off by the tests. The encoding column is what the parser
// must detect, with plain ASCII counted as Shift-JIS.
void TestQuestionFile::loadsRecords_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<Encoding>("encoding");

    const auto sjis = Encoding::ShiftJis;
    const auto utf8 = Encoding::Utf8;
    const auto utf16 = Encoding::Utf16;
    const QByteArray dogCat = B("dog\tinu\r\ncat\tneko\r\n");

    // Well-formed CR LF files.
    QTest::addRow("dog_cat") << dogCat << QStringList{"dog", "cat"} << QStringList{"inu", "neko"} << sjis;
    QTest::addRow("last_line_without_line_end_with_tab")
        << dogCat + "fish\tsakana" << QStringList{"dog", "cat", "fish"}
        << QStringList{"inu", "neko", "sakana"} << sjis;
    // A lone 0x1A on the last line is the old end-of-file mark and no record, although the line
    // has no Tab.
    QTest::addRow("end_of_file_mark")
        << dogCat + "\x1a" << QStringList{"dog", "cat"} << QStringList{"inu", "neko"} << sjis;
    QTest::addRow("end_of_file_mark_after_blank_line")
        << dogCat + "\r\n\x1a" << QStringList{"dog", "cat"} << QStringList{"inu", "neko"} << sjis;
    QTest::addRow("end_of_file_mark_lf_file")
        << B("dog\tinu\n\x1a") << QStringList{"dog"} << QStringList{"inu"} << sjis;
    // Files joined by copying keep each one's mark, on a line of its own.
    QTest::addRow("end_of_file_mark_with_line_end")
        << B("a\t1\r\n\x1a\r\n") << QStringList{"a"} << QStringList{"1"} << sjis;
    QTest::addRow("end_of_file_mark_between_joined_files")
        << B("a\t1\r\n\x1a\r\nb\t2\r\n\x1a") << QStringList{"a", "b"} << QStringList{"1", "2"} << sjis;
    QTest::addRow("end_of_file_mark_between_joined_utf8_files")
        << QStringLiteral("犬\tいぬ\n\x1a\n猫\tねこ\n").toUtf8() << QStringList{t(u"犬"), t(u"猫")}
        << QStringList{t(u"いぬ"), t(u"ねこ")} << utf8;
    QTest::addRow("trailing_blanks") << dogCat + "   " << QStringList{"dog", "cat"}
                                     << QStringList{"inu", "neko"} << sjis;
    // 0x81 0x40 is the ideographic blank in Shift-JIS, and a line of it is as empty as a line of
    // spaces.
    QTest::addRow("trailing_ideographic_blank")
        << dogCat + "\x81\x40" << QStringList{"dog", "cat"} << QStringList{"inu", "neko"} << sjis;
    // One empty side is enough for a record as long as the other side has text; a line is dropped
    // when both sides are blank.
    QTest::addRow("empty_question") << B("\tinu\r\n") << QStringList{""} << QStringList{"inu"} << sjis;
    QTest::addRow("empty_answer") << B("dog\t\r\n") << QStringList{"dog"} << QStringList{""} << sjis;
    // The first Tab separates the fields, and later ones stay in the answer as they are.
    QTest::addRow("second_tab_belongs_to_answer")
        << B("dog\tinu\tpochi\r\n") << QStringList{"dog"} << QStringList{"inu\tpochi"} << sjis;
    QTest::addRow("blanks_kept") << B(" dog \t  inu \r\n") << QStringList{" dog "} << QStringList{"  inu "}
                                 << sjis;
    // What the file defines stays, blanks on one side of the Tab included.
    QTest::addRow("blank_question") << B(" \tinu\r\n") << QStringList{" "} << QStringList{"inu"} << sjis;
    QTest::addRow("blank_answer") << B("dog\t \r\n") << QStringList{"dog"} << QStringList{" "} << sjis;
    // The literal is split after \x40 because a hex escape takes every hex digit that follows:
    // joined to "dog" it would swallow the d.
    QTest::addRow("ideographic_blanks_kept")
        << B("\x81\x40"
             "dog\tinu\x81\x40\r\n")
        << QStringList{u16({0x3000, 'd', 'o', 'g'})} << QStringList{u16({'i', 'n', 'u', 0x3000})} << sjis;
    QTest::addRow("japanese") << B("\x8c\xa2\t\x82\xa2\x82\xca\r\n\x94\x4c\t\x82\xcb\x82\xb1\r\n")
                              << QStringList{u16({0x72AC}), u16({0x732B})}
                              << QStringList{u16({0x3044, 0x306C}), u16({0x306D, 0x3053})} << sjis;
    // 0x1A next to other text is an ordinary character of the field. It is taken as an end-of-file
    // mark when nothing but blanks and Tabs shares its line.
    QTest::addRow("control_bytes_kept") << B("\x82\xa0\x1a\t\x7f\x1c\r\n") << QStringList{u16({0x3042, 0x1A})}
                                        << QStringList{u16({0x7F, 0x1C})} << sjis;

    // Each of CR LF, LF and CR ends a line.
    QTest::addRow("lf_only") << B("dog\tinu\ncat\tneko\n") << QStringList{"dog", "cat"}
                             << QStringList{"inu", "neko"} << sjis;
    QTest::addRow("cr_only_loses_nothing")
        << B("dog\tinu\rcat\tneko\r") << QStringList{"dog", "cat"} << QStringList{"inu", "neko"} << sjis;
    // Four records with CR LF, LF, CR and no line end at all: the style is judged at each line and
    // not once for the file.
    QTest::addRow("mixed_line_ends") << B("a\t1\r\nb\t2\nc\t3\rd\t4") << QStringList{"a", "b", "c", "d"}
                                     << QStringList{"1", "2", "3", "4"} << sjis;
    // LF followed by CR is no pair, so there is an empty line between the two records. It is
    // skipped here; the row no_tab_lf_cr_counts_two_lines shows that it still counts in line
    // numbers.
    QTest::addRow("lf_cr_is_two_line_ends")
        << B("a\t1\n\rb\t2\n") << QStringList{"a", "b"} << QStringList{"1", "2"} << sjis;
    // The first CR ends the record, and the CR LF after it ends an empty line.
    QTest::addRow("cr_cr_lf_is_two_line_ends")
        << B("a\t1\r\r\nb\t2\r\n") << QStringList{"a", "b"} << QStringList{"1", "2"} << sjis;
    QTest::addRow("lf_file_last_line_without_line_end")
        << B("a\t1\nb\t2") << QStringList{"a", "b"} << QStringList{"1", "2"} << sjis;

    // Empty lines and lines of blanks are not records.
    QTest::addRow("empty_lines_skipped") << B("\r\n\r\ndog\tinu\r\n\r\ncat\tneko\r\n\r\n")
                                         << QStringList{"dog", "cat"} << QStringList{"inu", "neko"} << sjis;
    QTest::addRow("empty_lf_lines_skipped")
        << B("\n\ndog\tinu\n\n") << QStringList{"dog"} << QStringList{"inu"} << sjis;
    // Blank lines may mix spaces with ideographic blanks, and they are skipped before the first
    // record as well as after the last.
    QTest::addRow("blank_lines_skipped")
        << B("   \r\ndog\tinu\r\n\x81\x40 \x81\x40\r\n") << QStringList{"dog"} << QStringList{"inu"} << sjis;
    QTest::addRow("blank_last_line_with_line_end")
        << B("dog\tinu\r\n  \r\n") << QStringList{"dog"} << QStringList{"inu"} << sjis;
    // Nor are lines of blanks and Tabs: a spreadsheet writes an empty row as
    // a Tab for each empty column.
    QTest::addRow("line_of_only_tab_skipped")
        << B("dog\tinu\r\n\t\r\ncat\tneko\r\n") << QStringList{"dog", "cat"} << QStringList{"inu", "neko"}
        << sjis;
    QTest::addRow("blanks_around_tab_skipped")
        << B(" \t \r\ndog\tinu\r\n") << QStringList{"dog"} << QStringList{"inu"} << sjis;
    QTest::addRow("ideographic_blanks_around_tab_skipped")
        << B("dog\tinu\r\n\x81\x40\t\x81\x40\r\n") << QStringList{"dog"} << QStringList{"inu"} << sjis;
    QTest::addRow("two_tabs_skipped")
        << B("\t\t\r\ndog\tinu\r\n\t\t") << QStringList{"dog"} << QStringList{"inu"} << sjis;
    QTest::addRow("last_line_of_only_tab_without_line_end")
        << B("dog\tinu\n\t") << QStringList{"dog"} << QStringList{"inu"} << sjis;
    // The first Tab splits the line and the second stays, so the answers are "inu" and "neko" with
    // a Tab behind them. The middle line holds two Tabs and nothing else and is dropped.
    QTest::addRow("spreadsheet_export_with_empty_row_and_last_column")
        << B("dog\tinu\t\n\t\t\ncat\tneko\t\n") << QStringList{"dog", "cat"} << QStringList{"inu\t", "neko\t"}
        << sjis;
    // The first line holds U+3000, a Tab, U+00A0, a Tab and a space. The no-break blank counts as
    // a blank too, so the line is skipped and 犬 is the first record.
    QTest::addRow("utf8_tab_and_no_break_blanks_skipped")
        << B("\xe3\x80\x80\t\xc2\xa0\t \n\xe7\x8a\xac\t\xe3\x81\x84\n") << QStringList{u16({0x72AC})}
        << QStringList{u16({0x3044})} << utf8;
    // Tab lines are recognised in the decoded text, so the zero bytes of UTF-16 do not matter. The
    // mark stands in a literal of its own to keep it apart from the text.
    QTest::addRow("utf16_le_tab_line_skipped") << B("\xff\xfe"
                                                    "\t\0\r\0\n\0a\0\t\0b\0")
                                               << QStringList{"a"} << QStringList{"b"} << utf16;
    // Files joined by copying put the end-of-file mark after an empty last row.
    QTest::addRow("end_of_file_mark_after_tab")
        << B("dog\tinu\r\n\t\x1a") << QStringList{"dog"} << QStringList{"inu"} << sjis;
    // The mark is ignored behind Tabs and blanks too, both between joined files and at the very
    // end.
    QTest::addRow("end_of_file_mark_after_tabs_between_joined_files")
        << B("a\t1\r\n\t\t\x1a\r\nb\t2\r\n \t \x1a") << QStringList{"a", "b"} << QStringList{"1", "2"}
        << sjis;
    // Another control character is no blank: a record, as the file has it.
    QTest::addRow("tab_and_control_character_a_record")
        << B("\t\x1c\r\n") << QStringList{""} << QStringList{u16({0x1C})} << sjis;

    // Code page 932 as Windows has it.
    QTest::addRow("nec_special_characters")
        << B("\x87\x40\t\x87\x8a\r\n") << QStringList{u16({0x2460})} << QStringList{u16({0x3231})} << sjis;
    // Two code ranges outside the basic standard both have to decode: 0xFA40 gives U+2170 and
    // 0xED40 gives U+7E8A.
    QTest::addRow("ibm_extensions") << B("\xfa\x40\t\xed\x40\r\n") << QStringList{u16({0x2170})}
                                    << QStringList{u16({0x7E8A})} << sjis;
    // 0xF040 is the first code of the user-defined area and maps to the first private-use
    // character, U+E000.
    QTest::addRow("user_defined_area")
        << B("\xf0\x40\tx\r\n") << QStringList{u16({0xE000})} << QStringList{"x"} << sjis;
    // Some Shift-JIS tables turn 0x5C into a yen sign and 0x7E into an overline. Here both must
    // stay ASCII, beside Japanese text as well as without it.
    QTest::addRow("backslash_and_tilde_with_japanese")
        << B("\x5c\x82\xa0\t\x7e\r\n") << QStringList{u16({'\\', 0x3042})} << QStringList{"~"} << sjis;
    QTest::addRow("backslash_and_tilde_ascii")
        << B("C:\\dir\t~x\r\n") << QStringList{"C:\\dir"} << QStringList{"~x"} << sjis;
    // Code page 932 maps 0x8160 to U+FF5E, where other Shift-JIS tables give the wave dash U+301C.
    // The row utf8_wave_dash_kept makes sure that the character itself is left alone when a UTF-8
    // file holds it.
    QTest::addRow("wave_dash_is_fullwidth_tilde")
        << B("\x81\x60\t\x81\x60\r\n") << QStringList{u16({0xFF5E})} << QStringList{u16({0xFF5E})} << sjis;
    QTest::addRow("half_width_katakana")
        << B("\xb1\t\xb2\r\n") << QStringList{u16({0xFF71})} << QStringList{u16({0xFF72})} << sjis;
    // The first three bytes are 犬 in UTF-8, but in code page 932 they are a kanji and a half-width
    // katakana. The answer 0x82 0xA0 cannot be UTF-8, because it starts with a continuation byte,
    // and that settles it for Shift-JIS.
    QTest::addRow("starts_like_utf8_but_is_shift_jis")
        << B("\xe7\x8a\xac\t\x82\xa0\r\n") << QStringList{u16({0x8FE5, 0xFF6C})} << QStringList{u16({0x3042})}
        << sjis;

    // UTF-8, with and without the byte-order mark.
    QTest::addRow("utf8_with_bom") << B("\xef\xbb\xbf"
                                        "dog\t\xe7\x8a\xac\r\n")
                                   << QStringList{"dog"} << QStringList{u16({0x72AC})} << utf8;
    // The mark alone decides: the same ASCII text without it would be reported as Shift-JIS.
    QTest::addRow("utf8_bom_ascii_only") << B("\xef\xbb\xbf"
                                              "dog\tinu\n")
                                         << QStringList{"dog"} << QStringList{"inu"} << utf8;
    // The question must come out empty. A mark left in the text would turn it into a question of
    // one invisible character.
    QTest::addRow("utf8_bom_before_tab")
        << B("\xef\xbb\xbf\tinu\n") << QStringList{""} << QStringList{"inu"} << utf8;
    QTest::addRow("utf8_without_bom")
        << B("\xe7\x8a\xac\t\xe3\x81\x84\xe3\x81\xac\n") << QStringList{u16({0x72AC})}
        << QStringList{u16({0x3044, 0x306C})} << utf8;
    QTest::addRow("utf8_wave_dash_kept")
        << B("a\t\xe3\x80\x9c\n") << QStringList{"a"} << QStringList{u16({0x301C})} << utf8;
    // The four bytes become the two units 0xD83D and 0xDC36, which matters wherever lengths are
    // counted.
    QTest::addRow("utf8_four_byte_character")
        << B("\xf0\x9f\x90\xb6\tinu\n") << QStringList{u16({0xD83D, 0xDC36})} << QStringList{"inu"} << utf8;
    QTest::addRow("utf8_ideographic_blank_line_skipped")
        << B("\xe3\x80\x80\na\tb\n") << QStringList{"a"} << QStringList{"b"} << utf8;

    // UTF-16 with its byte-order mark, as Windows Notepad saves "Unicode".
    QTest::addRow("utf16_le") << B("\xff\xfe"
                                   "d\0o\0g\0\t\0\xac\x72\r\0\n\0")
                              << QStringList{"dog"} << QStringList{u16({0x72AC})} << utf16;
    QTest::addRow("utf16_be") << B("\xfe\xff"
                                   "\0d\0o\0g\0\t\x72\xac\0\r\0\n")
                              << QStringList{"dog"} << QStringList{u16({0x72AC})} << utf16;
    // The low byte comes first, so 0x3D 0xD8 0x36 0xDC are the units 0xD83D and 0xDC36. The last
    // record has no line end.
    QTest::addRow("utf16_le_surrogate_pair_lf_no_last_line_end")
        << B("\xff\xfe"
             "\x3d\xd8\x36\xdc\t\0i\0\n\0a\0\t\0b\0")
        << QStringList{u16({0xD83D, 0xDC36}), "a"} << QStringList{"i", "b"} << utf16;
    // An empty line, one record, a line with a space, and then the end-of-file mark as a two-byte
    // unit: one record is left.
    QTest::addRow("utf16_le_blank_lines_and_end_of_file_mark")
        << B("\xff\xfe"
             "\r\0\n\0a\0\t\0b\0\r\0\n\0 \0\r\0\n\0\x1a\0")
        << QStringList{"a"} << QStringList{"b"} << utf16;

    // Where UTF-8 and Shift-JIS meet: Shift-JIS whose bytes are well-formed
    // UTF-8 for a stretch is still Shift-JIS.
    QTest::addRow("shift_jis_half_width_katakana_valid_utf8_pair_first")
        << B("\xc3\xbd\xc4\tsuto\r\n\x83\x65\x83\x58\x83\x67\ttesuto\r\n")
        << QStringList{u16({0xFF83, 0xFF7D, 0xFF84}), u16({0x30C6, 0x30B9, 0x30C8})}
        << QStringList{"suto", "tesuto"} << sjis;
    // Every byte outside ASCII is a one-byte katakana, and pairs such as 0xC3 0xBD are well-formed
    // UTF-8 as well. The bytes as a whole must still come out as Shift-JIS.
    QTest::addRow("shift_jis_half_width_katakana_only")
        << B("\xc3\xbd\xc4\ttest\r\n\xc3\xda\xcb\xde\tterebi\r\n\xd7\xbc\xde\xb5\trajio\r\n")
        << QStringList{u16({0xFF83, 0xFF7D, 0xFF84}), u16({0xFF83, 0xFF9A, 0xFF8B, 0xFF9E}),
                       u16({0xFF97, 0xFF7C, 0xFF9E, 0xFF75})}
        << QStringList{"test", "terebi", "rajio"} << sjis;
    QTest::addRow("shift_jis_level_2_kanji_first")
        << B("\xe8\xa8\x82\xa0\tx\r\n\x8a\x77\x8d\x5a\t\x82\xaa\x82\xc1\x82\xb1\x82\xa4\r\n")
        << QStringList{u16({0x96AA, 0x3042}), u16({0x5B66, 0x6821})}
        << QStringList{"x", u16({0x304C, 0x3063, 0x3053, 0x3046})} << sjis;
    // The first 500 lines are ASCII and say nothing about the encoding, so a detector that looked
    // at the start of the file alone would have nothing to go by. The expected lists are 500 plain
    // records and the Japanese one.
    QTest::addRow("shift_jis_after_many_ascii_lines")
        << repeatedRecords(500, B("\xc3\xbd\xc4\t\x83\x65\x83\x58\x83\x67\r\n"))
        << QStringList(500, "q") + QStringList{u16({0xFF83, 0xFF7D, 0xFF84})}
        << QStringList(500, "a") + QStringList{u16({0x30C6, 0x30B9, 0x30C8})} << sjis;

    // Short Shift-JIS that UTF-8 reads as bytes out of place, or as letters
    // no one would write: Shift-JIS.
    QTest::addRow("shift_jis_kanji_answer") << B("word\t\x95\xdb\x88\xe7\x89\x80\r\n") << QStringList{"word"}
                                            << QStringList{t(u"保育園")} << sjis;
    QTest::addRow("shift_jis_menu_entry")
        << B("Ma_ximize\t\x8d\xc5\x91\xe5\x89\xbb(_X)\r\n") << QStringList{"Ma_ximize"}
        << QStringList{t(u"最大化(_X)")} << sjis;
    // The second kanji is 0x8E followed by the letter s, 0x73: a trail byte may be an ASCII
    // letter. The escape ends there because s is no hex digit.
    QTest::addRow("shift_jis_kanji_and_reading")
        << B("\x92\xdf\x8es\t\x82\xc2\x82\xe9\x82\xb5\r\n") << QStringList{t(u"鶴市")}
        << QStringList{t(u"つるし")} << sjis;
    QTest::addRow("shift_jis_kanji_and_long_reading")
        << B("\x94\xd4\x8f\xf0\t\x82\xce\x82\xf1\x82\xb6\x82\xe5\x82\xa4\r\n") << QStringList{t(u"番条")}
        << QStringList{t(u"ばんじょう")} << sjis;
    QTest::addRow("shift_jis_half_width_answer")
        << B("laser\t\xda\xb0\xbb\xde\xb0\r\n") << QStringList{"laser"} << QStringList{t(u"ﾚｰｻﾞｰ")} << sjis;
    // This row and the next three are words whose bytes form valid two-byte UTF-8 characters from
    // scripts that would look odd in such a file. Being well-formed is therefore not enough for a
    // file to count as UTF-8.
    QTest::addRow("shift_jis_half_width_valid_utf8_arabic")
        << B("\xd8\xbd\tsquirrel\r\n") << QStringList{t(u"ﾘｽ")} << QStringList{"squirrel"} << sjis;
    QTest::addRow("shift_jis_half_width_valid_utf8_latin_extended")
        << B("\xc5\xbd\teggplant\r\n") << QStringList{t(u"ﾅｽ")} << QStringList{"eggplant"} << sjis;
    QTest::addRow("shift_jis_half_width_valid_utf8_arabic_and_hebrew")
        << B("\xda\xbd\xd7\xb0\twrestler\r\n") << QStringList{t(u"ﾚｽﾗｰ")} << QStringList{"wrestler"} << sjis;
    QTest::addRow("shift_jis_half_width_valid_utf8_cyrillic")
        << B("\xd0\xbd\tmiss\r\n") << QStringList{t(u"ﾐｽ")} << QStringList{"miss"} << sjis;
    // Short UTF-8 that code page 932 reads too: UTF-8.
    QTest::addRow("utf8_valid_as_shift_jis_degrees")
        << QStringLiteral("°C\tど\n").toUtf8() << QStringList{t(u"°C")} << QStringList{t(u"ど")} << utf8;
    // The other way round: these UTF-8 bytes are valid in code page 932 too, so being valid
    // Shift-JIS is not enough either.
    QTest::addRow("utf8_valid_as_shift_jis_kanji")
        << QStringLiteral("5141254\t三重県津市森町\n").toUtf8() << QStringList{"5141254"}
        << QStringList{t(u"三重県津市森町")} << utf8;
    QTest::addRow("utf8_valid_as_shift_jis_greek_letter")
        << QStringLiteral("214 D6 Φ GREEK\tCAPITAL LETTER PHI\n").toUtf8()
        << QStringList{t(u"214 D6 Φ GREEK")} << QStringList{"CAPITAL LETTER PHI"} << utf8;
    QTest::addRow("utf8_valid_as_shift_jis_pilcrow")
        << QStringLiteral("182 B6 ¶\tPILCROW SIGN\n").toUtf8() << QStringList{t(u"182 B6 ¶")}
        << QStringList{"PILCROW SIGN"} << utf8;
    // 犬 cut after two of its bytes, and no other UTF-8 character to say the
    // file is UTF-8: valid Shift-JIS, and read so.
    QTest::addRow("utf8_kanji_cut_short_alone_is_shift_jis")
        << B("\xe7\x8a\tinu\n") << QStringList{t(u"迥")} << QStringList{"inu"} << sjis;

    // Long enough to be decoded in several pieces.
    const QByteArray inu = B("\x8c\xa2\t\x82\xa2\x82\xca\r\n");
    // A record is nine bytes, so the file is 180000 bytes long. Nine is odd, so piece ends at even
    // offsets fall on differing bytes of a record.
    QTest::addRow("shift_jis_decoded_in_pieces") << inu.repeated(20000) << QStringList(20000, u16({0x72AC}))
                                                 << QStringList(20000, u16({0x3044, 0x306C})) << sjis;

    const QStringList many(drillfile::MaxRecords, QStringLiteral("q"));
    const QStringList manyAnswers(drillfile::MaxRecords, QStringLiteral("a"));
    QTest::addRow("most_records") << repeatedRecords(drillfile::MaxRecords) << many << manyAnswers << sjis;
    // One record fewer with a line end and a last one without: the last must be counted, and the
    // total is again exactly the limit.
    QTest::addRow("most_records_last_without_line_end")
        << repeatedRecords(drillfile::MaxRecords - 1, "q\ta") << many << manyAnswers << sjis;

    // The longest fields, in units: a character beyond the BMP counts as two.
    const QString longest(drillfile::MaxFieldLength, u'x');
    // Both fields are exactly at the limit, so an off-by-one in either check fails here; the
    // matching refusals use one character more.
    QTest::addRow("longest_question_and_answer") << longest.toLatin1() + "\t" + longest.toLatin1() + "\r\n"
                                                 << QStringList{longest} << QStringList{longest} << sjis;
    // Each character takes two bytes in Shift-JIS but one unit in the text. Counting bytes would
    // refuse these fields at half the permitted length.
    const QString longestJapanese(drillfile::MaxFieldLength, QChar(0x3042));
    QTest::addRow("longest_japanese_fields")
        << B("\x82\xa0").repeated(drillfile::MaxFieldLength) + "\t"
               + B("\x82\xa0").repeated(drillfile::MaxFieldLength)
        << QStringList{longestJapanese} << QStringList{longestJapanese} << sjis;
    // Half as many characters as units, at two units each, fill the answer to the limit. The row
    // relies on MaxFieldLength being even.
    QTest::addRow("longest_answer_in_surrogate_pairs")
        << B("q\t") + B("\xf0\x9f\x90\xb6").repeated(drillfile::MaxFieldLength / 2) << QStringList{"q"}
        << QStringList{u16({0xD83D, 0xDC36}).repeated(drillfile::MaxFieldLength / 2)} << utf8;
}

// Runs the table through the parser from memory. It checks more than the two folder tests do: the
// line is 0 on success, element 0 of both lists is empty, and the byte-order mark is gone from the
// text.
void TestQuestionFile::loadsRecords()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, answers);
    QFETCH(Encoding, encoding);

    const Loaded loaded = drillfile::parseQuestionBytes(input);
    QCOMPARE(loaded.problem, Problem::None);
    QCOMPARE(loaded.line, 0);
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(loaded.records.count(), questions.size());
    // Records are numbered from 1. Element 0 is an empty place holder, so toStringList() is cut
    // with mid(1) before it is compared, while count() leaves it out.
    QVERIFY(loaded.records.questions.at(0).isEmpty());
    QVERIFY(loaded.records.answers.at(0).isEmpty());
    QCOMPARE(loaded.records.questions.toStringList().mid(1), questions);
    QCOMPARE(loaded.records.answers.toStringList().mid(1), answers);
    QVERIFY(!loaded.records.questions.text().isEmpty());
    // A mark that stayed in the text would become part of the first question.
    QVERIFY(!loaded.records.questions.text().startsWith(QChar(0xFEFF)));
}

// Runs the same rows through a real file. The whole text is compared with that of the parser, not
// the fields alone, so a difference in a line end or a skipped line would show as well.
void TestQuestionFile::loadsRecordsFromFolder()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, answers);
    QFETCH(Encoding, encoding);

    QVERIFY(writeFile("words.txt", input));
    const Loaded loaded = drillfile::loadQuestionFile(QFile::encodeName(m_dir->path()), "words.txt");
    QCOMPARE(loaded.problem, Problem::None);
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(loaded.records.questions.toStringList().mid(1), questions);
    QCOMPARE(loaded.records.answers.toStringList().mid(1), answers);
    QCOMPARE(loaded.records.questions.text(), drillfile::parseQuestionBytes(input).records.questions.text());
}

// The refusals read from a file. Problem, line and encoding must match the in-memory result, and
// nothing may be left in the records.
void TestQuestionFile::refusesContentFromFolder()
{
    QFETCH(QByteArray, input);
    QFETCH(Problem, problem);
    QFETCH(int, line);
    QFETCH(Encoding, encoding);

    QVERIFY(writeFile("words.txt", input));
    const Loaded loaded = drillfile::loadQuestionFile(QFile::encodeName(m_dir->path()), "words.txt");
    QCOMPARE(loaded.problem, problem);
    QCOMPARE(loaded.line, line);
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(loaded.records.count(), 0);
}

// The same check with a folder built for the row by DeepFolder in place of m_dir. The file is
// written through that object too, since its path is too long for an ordinary open.
void TestQuestionFile::loadsRecordsFromDeepFolder()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, answers);
    QFETCH(Encoding, encoding);

    const DeepFolder deep;
    QVERIFY(deep.isValid());
    QVERIFY(deep.write("words.txt", input));
    const Loaded loaded = drillfile::loadQuestionFile(deep.path(), "words.txt");
    QCOMPARE(loaded.problem, Problem::None);
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(loaded.records.questions.toStringList().mid(1), questions);
    QCOMPARE(loaded.records.answers.toStringList().mid(1), answers);
    QCOMPARE(loaded.records.questions.text(), drillfile::parseQuestionBytes(input).records.questions.text());
}

// Matters most for damaged and joined files, which are read again to find the line: the second
// read has to reach the deep folder as well.
void TestQuestionFile::refusesContentFromDeepFolder()
{
    QFETCH(QByteArray, input);
    QFETCH(Problem, problem);
    QFETCH(int, line);
    QFETCH(Encoding, encoding);

    const DeepFolder deep;
    QVERIFY(deep.isValid());
    QVERIFY(deep.write("words.txt", input));
    const Loaded loaded = drillfile::loadQuestionFile(deep.path(), "words.txt");
    QCOMPARE(loaded.problem, problem);
    QCOMPARE(loaded.line, line);
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(loaded.records.count(), 0);
}

// The table of files that must be refused, shared like the other one. Lines count from 1, and
// blank lines and each kind of line end count too; 0 means that the refusal concerns the file as a
// whole. The encoding is checked even on refusal, because the message may name it.
void TestQuestionFile::refusesContent_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<int>("line");
    QTest::addColumn<Encoding>("encoding");

    const auto sjis = Encoding::ShiftJis;
    const auto utf8 = Encoding::Utf8;
    const auto utf16 = Encoding::Utf16;

    // With no bytes to judge by, the encoding is reported as Shift-JIS, as for plain ASCII.
    QTest::addRow("empty_file") << QByteArray() << Problem::NoRecords << 0 << sjis;
    QTest::addRow("only_crlf_lines") << B("\r\n\r\n\r\n") << Problem::NoRecords << 0 << sjis;
    QTest::addRow("only_lf_lines") << B("\n\n") << Problem::NoRecords << 0 << sjis;
    QTest::addRow("only_blank_lines") << B("  \r\n\x81\x40\r\n") << Problem::NoRecords << 0 << sjis;
    QTest::addRow("only_lines_of_blanks_and_tabs")
        << B("\t\r\n \t \r\n\x81\x40\t\x81\x40\r\n\t\t") << Problem::NoRecords << 0 << sjis;
    QTest::addRow("only_last_line_without_tab") << B("dog inu") << Problem::NoTab << 1 << sjis;
    QTest::addRow("only_end_of_file_mark") << B("\x1a") << Problem::NoRecords << 0 << sjis;
    // The mark has been recognised although no text follows, so the encoding is UTF-8 and not the
    // default.
    QTest::addRow("only_utf8_bom") << B("\xef\xbb\xbf") << Problem::NoRecords << 0 << utf8;

    QTest::addRow("no_tab_line_1") << B("dog inu\r\ncat\tneko\r\n") << Problem::NoTab << 1 << sjis;
    // The lines are "a", an empty one, "b" and "c". The one without a Tab is the third line of the
    // file, though it would be only the second record.
    QTest::addRow("no_tab_line_3_counts_empty_lines")
        << B("a\t1\r\n\r\nb\r\nc\t3\r\n") << Problem::NoTab << 3 << sjis;
    QTest::addRow("no_tab_line_7") << repeatedRecords(6, "x\r\nq\ta\r\n") << Problem::NoTab << 7 << sjis;
    QTest::addRow("no_tab_lf") << B("a\t1\nb\n") << Problem::NoTab << 2 << sjis;
    QTest::addRow("no_tab_cr") << B("a\t1\rb\r") << Problem::NoTab << 2 << sjis;
    QTest::addRow("no_tab_lf_cr_counts_two_lines") << B("a\t1\n\rb\n") << Problem::NoTab << 3 << sjis;
    QTest::addRow("no_tab_last_line_with_line_end") << B("a\t1\r\nb\r\n") << Problem::NoTab << 2 << sjis;
    QTest::addRow("last_line_without_line_end_without_tab")
        << B("apple\tringo\nbook hon") << Problem::NoTab << 2 << sjis;
    QTest::addRow("last_line_without_tab_after_blank_lines")
        << B("a\t1\r\n\r\n\r\nbook hon") << Problem::NoTab << 4 << sjis;
    // The mark is excused when it is alone on its line. Here it follows a letter, so the line is
    // text without a Tab.
    QTest::addRow("end_of_file_mark_after_text") << B("a\t1\r\nb\x1a") << Problem::NoTab << 2 << sjis;
    // Two marks together are not one mark, and in the next row a mark with a blank after it is not
    // either. Both are refused as lines without a Tab.
    QTest::addRow("two_end_of_file_marks") << B("a\t1\r\n\x1a\x1a") << Problem::NoTab << 2 << sjis;
    QTest::addRow("end_of_file_mark_then_blank") << B("a\t1\r\n\x1a ") << Problem::NoTab << 2 << sjis;
    QTest::addRow("utf8_last_line_without_tab")
        << B("\xe7\x8a\xac\t\xe3\x81\x84\n\xe7\x8c\xab") << Problem::NoTab << 2 << utf8;
    QTest::addRow("utf16_last_line_without_tab") << B("\xff\xfe"
                                                      "a\0\t\0b\0\r\0\n\0c\0")
                                                 << Problem::NoTab << 2 << utf16;
    QTest::addRow("no_tab_japanese") << B("\x8c\xa2 \x82\xa2\x82\xca\r\n") << Problem::NoTab << 1 << sjis;
    QTest::addRow("no_tab_utf8") << B("\xe7\x8a\xac\n") << Problem::NoTab << 1 << utf8;

    QTest::addRow("unassigned_lead_byte_line_1") << B("\x85\x40\t1\r\n") << Problem::BadEncoding << 1 << sjis;
    QTest::addRow("bad_byte_line_5_mixed_line_ends")
        << B("a\t1\r\nb\t2\nc\t3\r\r\n\x82\xa0\t\xff\r\n") << Problem::BadEncoding << 5 << sjis;
    QTest::addRow("bad_byte_first_after_lf") << B("a\t1\n\x85\x40\tb\n") << Problem::BadEncoding << 2 << sjis;
    // This row and the next two take single bytes to which code page 932 gives no character. They
    // must be refused rather than passed through as control or private-use characters.
    QTest::addRow("byte_80") << B("a\t1\r\nb\t\x80\r\n") << Problem::BadEncoding << 2 << sjis;
    QTest::addRow("byte_a0") << B("a\t1\r\nb\t\xa0\r\n") << Problem::BadEncoding << 2 << sjis;
    QTest::addRow("byte_fd") << B("a\t1\r\nb\t\xfd\r\n") << Problem::BadEncoding << 2 << sjis;
    // The literal is split so that the 9 is not taken into the hex escape. 0x39 is too low to be
    // the second byte of a Shift-JIS character.
    QTest::addRow("bad_trail_byte") << B("a\t\x82"
                                         "9\r\n")
                                    << Problem::BadEncoding << 1 << sjis;
    QTest::addRow("lead_byte_before_cr") << B("a\t1\rb\t\x82\r\n") << Problem::BadEncoding << 2 << sjis;
    QTest::addRow("lead_byte_cut_off_at_end") << B("a\t1\r\nb\t\x82") << Problem::BadEncoding << 2 << sjis;
    // The last line is without a Tab as well, but the bad byte is what gets reported.
    QTest::addRow("bad_byte_in_ignored_last_line") << B("a\t1\r\n\x80") << Problem::BadEncoding << 2 << sjis;
    // The 40000 good lines make 200000 bytes, so the line count must carry over from piece to
    // piece. They are also more than MaxRecords, which shows that a bad byte takes precedence over
    // too many records.
    QTest::addRow("bad_byte_after_many_pieces")
        << B("\x82\xa0\tx\n").repeated(40000) + B("\x85\x40\n") << Problem::BadEncoding << 40001 << sjis;
    // The file ends on a lead byte whose second byte never comes. A decoder that holds it back for
    // the next piece must still report it at the end.
    QTest::addRow("lead_byte_cut_off_after_many_pieces")
        << B("\x82\xa0\tx\r\n").repeated(40000) + B("y\t\x82") << Problem::BadEncoding << 40001 << sjis;
    QTest::addRow("bad_byte_before_missing_tab")
        << B("a\t\x85\x40\r\nb\r\n") << Problem::BadEncoding << 1 << sjis;
    QTest::addRow("utf8_bom_then_shift_jis") << B("\xef\xbb\xbf"
                                                  "a\t1\r\nb\t\x82\xa0\r\n")
                                             << Problem::BadEncoding << 2 << utf8;
    // An overlong form writes "/" in two bytes where one is enough. UTF-8 forbids it, and the next
    // row does the same with three bytes.
    QTest::addRow("utf8_bom_overlong") << B("\xef\xbb\xbf"
                                            "a\t\xc0\xaf\n")
                                       << Problem::BadEncoding << 1 << utf8;
    QTest::addRow("utf8_bom_overlong_three_bytes") << B("\xef\xbb\xbf"
                                                        "a\t\xe0\x80\xaf\n")
                                                   << Problem::BadEncoding << 1 << utf8;
    QTest::addRow("utf8_bom_lead_byte_f5") << B("\xef\xbb\xbf"
                                                "a\t\xf5\x80\x80\x80\n")
                                           << Problem::BadEncoding << 1 << utf8;
    QTest::addRow("utf8_bom_surrogate") << B("\xef\xbb\xbf"
                                             "a\n\nb\t\xed\xa0\x80\n")
                                        << Problem::BadEncoding << 3 << utf8;
    // The bytes stand for a number just above U+10FFFF, the last code point of Unicode.
    QTest::addRow("utf8_bom_above_unicode") << B("\xef\xbb\xbf"
                                                 "a\t\xf4\x90\x80\x80\n")
                                            << Problem::BadEncoding << 1 << utf8;
    QTest::addRow("utf8_bom_cut_off_at_end") << B("\xef\xbb\xbf"
                                                  "a\t\xe3\x81")
                                             << Problem::BadEncoding << 1 << utf8;

    // UTF-8 with a stray byte is refused as UTF-8 at that byte, wherever it
    // stands and whatever Shift-JIS would make of the bytes.
    const QByteArray cities =
        QStringLiteral("日本\tにほん\n東京\tとうきょう\n学校\tがっこう\n先生\tせんせい\n").toUtf8();
    QTest::addRow("utf8_stray_byte_line_3_reads_as_shift_jis")
        << cities.left(cities.indexOf("学")) + "\xff" + cities.mid(cities.indexOf("学"))
        << Problem::BadEncoding << 3 << utf8;
    QTest::addRow("utf8_latin1_byte_line_3")
        << cities.left(cities.indexOf("がっこう")) + "caf\xe9" + cities.mid(cities.indexOf("がっこう"))
        << Problem::BadEncoding << 3 << utf8;
    QTest::addRow("utf8_cut_off_at_end") << cities + "\xe7\x8a" << Problem::BadEncoding << 5 << utf8;
    const QByteArray fullWidth = QStringLiteral("（問）\t（答）\r\n").toUtf8();
    QTest::addRow("utf8_bad_byte_line_500") << fullWidth.repeated(499) + "x\t\x80\r\n"
                                            << Problem::BadEncoding << 500 << utf8;
    QTest::addRow("utf8_first_line_damaged")
        << B("\xe7\x8a\tinu\n") + cities << Problem::BadEncoding << 1 << utf8;
    QTest::addRow("utf8_with_a_shift_jis_line")
        << cities + B("\x8a\x77\x8d\x5a\t\x82\xaa\x82\xc1\x82\xb1\x82\xa4\n") + cities << Problem::BadEncoding
        << 5 << utf8;

    // A burst of bad bytes pasted as the second line of a Japanese UTF-8 file
    // is refused there as UTF-8, however many bytes it holds: the rest of
    // the file reads far better in UTF-8 than in Shift-JIS.
    const QStringList vocabulary{t(u"東京\tとうきょう"), t(u"図書館\tとしょかん"), t(u"学校\tがっこう"),
                                 t(u"先生\tせんせい"),   t(u"病院\tびょういん"),   t(u"電車\tでんしゃ"),
                                 t(u"天気\tてんき"),     t(u"料理\tりょうり"),     t(u"旅行\tりょこう"),
                                 t(u"新聞\tしんぶん"),   t(u"写真\tしゃしん"),     t(u"時計\tとけい")};
    const auto pastedAsLine2 = [&](const QByteArray &line) {
        QByteArray bytes = vocabulary.first().toUtf8() + "\n" + line + "\n";
        for (const QString &record : vocabulary.mid(1))
            bytes += record.toUtf8() + "\n";
        return bytes;
    };
    // Windows-1252: each accented letter one byte that starts no UTF-8 character.
    const QString phrase =
        t(u"Crème brûlée, déjà vu, naïve café, façade à Noël, où êtes-vous, élève âgé à Paris");
    const QByteArray accented = phrase.toLatin1(); // 17 accented letters
    QTest::addRow("utf8_with_a_windows_1252_phrase_of_17_accented_letters")
        << pastedAsLine2(B("phrase\t") + accented) << Problem::BadEncoding << 2 << utf8;
    // The phrase is cut before the é of âgé, which also drops the à of the last words: 17 accented
    // letters less two are 15. The pair of rows guards against a verdict that tips at some number
    // of bad bytes.
    QTest::addRow("utf8_with_a_windows_1252_phrase_of_15_accented_letters")
        << pastedAsLine2(B("phrase\t") + phrase.left(phrase.indexOf(u'é', phrase.indexOf(u'â'))).toLatin1())
        << Problem::BadEncoding << 2 << utf8;
    // 日本語の文章をシフトJISで保存しました。
    QTest::addRow("utf8_with_a_shift_jis_sentence")
        << pastedAsLine2(B("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xf0\x83\x56\x83\x74"
                           "\x83\x67JIS\x82\xc5\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"))
        << Problem::BadEncoding << 2 << utf8;
    // Markus Kuhn's UTF-8 decoder test cases: every continuation byte, and
    // the lonely start bytes each followed by a space.
    QByteArray continuations, twoByteStarts, threeByteStarts;
    // The 64 values from 0x80 to 0xBF in one run. A continuation byte without a start byte is bad
    // wherever it stands.
    for (int c = 0x80; c <= 0xBF; ++c)
        continuations += char(c);
    // 32 start bytes with a space after each, 64 bytes together. The space keeps a start byte from
    // being completed by what follows.
    for (int c = 0xC0; c <= 0xDF; ++c)
        twoByteStarts += QByteArray(1, char(c)) + ' ';
    for (int c = 0xE0; c <= 0xEF; ++c)
        threeByteStarts += QByteArray(1, char(c)) + ' ';
    QTest::addRow("utf8_with_64_continuation_bytes")
        << pastedAsLine2(continuations) << Problem::BadEncoding << 2 << utf8;
    QTest::addRow("utf8_with_lonely_start_bytes_of_two_byte_characters")
        << pastedAsLine2(twoByteStarts) << Problem::BadEncoding << 2 << utf8;
    QTest::addRow("utf8_with_lonely_start_bytes_of_three_byte_characters")
        << pastedAsLine2(threeByteStarts) << Problem::BadEncoding << 2 << utf8;

    // The same burst in UTF-8 that is valid code page 932 throughout, half-width
    // katakana to Shift-JIS: few strays for the characters of the whole file.
    const QByteArray zipCode = QStringLiteral("5141254\t三重県津市森町\r\n").toUtf8();
    QTest::addRow("utf8_valid_as_shift_jis_with_17_lonely_start_bytes")
        << zipCode + twoByteStarts.left(34) + "\r\n" + zipCode.repeated(20) << Problem::BadEncoding << 2
        << utf8;

    // Two files joined, one UTF-8 and one Shift-JIS: refused where the
    // encoding changes, in the encoding of the first.
    const QByteArray gakkou = B("\x8a\x77\x8d\x5a\t\x82\xaa\x82\xc1\x82\xb1\x82\xa4\r\n");
    QTest::addRow("shift_jis_lines_added_to_utf8")
        << cities.repeated(5) + gakkou.repeated(100) << Problem::EncodingChanges << 21 << utf8;
    // One line at the end is enough for a change of encoding when it is whole and valid in the
    // other one.
    QTest::addRow("shift_jis_with_a_utf8_line")
        << gakkou.repeated(6) + "\xe7\x8a\xac\t\xe3\x81\x84\xe3\x81\xac\r\n"
        << Problem::EncodingChanges << 7 << sjis;
    QTest::addRow("utf8_line_then_shift_jis_line")
        << QStringLiteral("犬\tいぬ\r\n").toUtf8() + gakkou << Problem::EncodingChanges << 2 << utf8;
    // The joined UTF-8 part is valid code page 932 by chance: still UTF-8.
    QTest::addRow("utf8_valid_as_shift_jis_then_shift_jis")
        << QStringLiteral("5141254\t三重県津市森町\r\n").toUtf8() + gakkou << Problem::EncodingChanges << 2
        << utf8;
    QTest::addRow("utf8_joined_after_ascii_lines_of_shift_jis")
        << gakkou + B("dog\tinu\r\n") + QStringLiteral("犬\tいぬ\r\n猫\tねこ\r\n").toUtf8()
        << Problem::EncodingChanges << 3 << sjis;
    // A character cut off, a stray byte: damage, not a second file.
    QTest::addRow("utf8_one_line_cut_off")
        << QStringLiteral("Trarza\tトラル").toUtf8() + "\xe3\x82" << Problem::BadEncoding << 1 << utf8;
    QTest::addRow("utf8_short_cut_off_valid_as_shift_jis")
        << QStringLiteral("Toledo\tトレ").toUtf8() + "\xe3\x83" << Problem::BadEncoding << 1 << utf8;
    QTest::addRow("utf8_stray_byte_in_one_line")
        << QStringLiteral("Irbid\tイル").toUtf8() + "\x9b" + QStringLiteral("ビド").toUtf8()
        << Problem::BadEncoding << 1 << utf8;
    // One whole UTF-8 character is enough for one cut short (four for every
    // bad byte, rounded up), and reads better: UTF-8, refused.
    QTest::addRow("utf8_kanji_cut_short_beside_a_whole_one")
        << B("\xe7\x8a\t\xe7\x8a\xac\n") << Problem::BadEncoding << 1 << utf8;
    // The last byte opens a character that never ends. The file still counts as Shift-JIS, with
    // the fault on its line.
    QTest::addRow("shift_jis_lead_byte_cut_off")
        << B("\x8c\xa2\t\x82\xa2\x82") << Problem::BadEncoding << 1 << sjis;

    // UTF-16: whole units, surrogates in pairs; NULs only with the mark.
    QTest::addRow("utf16_le_odd_length") << B("\xff\xfe"
                                              "a\0\t\0b\0\n\0c\0\t\0d")
                                         << Problem::BadEncoding << 2 << utf16;
    QTest::addRow("utf16_le_lone_low_surrogate") << B("\xff\xfe"
                                                      "a\0\t\0b\0\n\0\x36\xdc\t\0d\0")
                                                 << Problem::BadEncoding << 2 << utf16;
    // The high surrogate 0xD83D is the last unit of the file, so its other half is missing.
    QTest::addRow("utf16_be_high_surrogate_at_end") << B("\xfe\xff"
                                                         "\0a\0\t\xd8\x3d")
                                                    << Problem::BadEncoding << 1 << utf16;
    QTest::addRow("utf16_le_nul_character") << B("\xff\xfe"
                                                 "a\0\t\0b\0\r\0\n\0c\0\t\0\0\0")
                                            << Problem::NulCharacter << 2 << utf16;
    // Without the mark the file is not taken for UTF-16. Its bytes are read singly, and the second
    // one is already a NUL.
    QTest::addRow("utf16_le_without_mark")
        << B("d\0o\0g\0\t\0i\0n\0u\0\r\0\n\0") << Problem::NulCharacter << 1 << sjis;
    QTest::addRow("utf16_be_without_mark_second_line") << B("a\tb\r\n"
                                                            "\0d\0o\0g\0\t")
                                                       << Problem::NulCharacter << 2 << sjis;
    QTest::addRow("nul_in_shift_jis") << B("a\0b\tc\r\n") << Problem::NulCharacter << 1 << sjis;
    QTest::addRow("nul_in_utf8_with_mark") << B("\xef\xbb\xbf"
                                                "a\tb\n\n\xe7\x8a\xac\t\0\n")
                                           << Problem::NulCharacter << 3 << utf8;
    QTest::addRow("only_nuls") << QByteArray(4096, '\0') << Problem::NulCharacter << 1 << sjis;
    // The UTF-32 mark starts with the same two bytes as the little-endian UTF-16 mark, so the two
    // zero bytes behind it have to be looked at first. It is reported with UTF-16 as the encoding
    // and no line.
    QTest::addRow("utf32_le_with_mark") << B("\xff\xfe\0\0"
                                             "a\0\0\0\t\0\0\0b\0\0\0")
                                        << Problem::Utf32 << 0 << utf16;
    QTest::addRow("utf32_be_with_mark") << B("\0\0\xfe\xff"
                                             "\0\0\0a\0\0\0\t\0\0\0b")
                                        << Problem::Utf32 << 0 << utf16;

    QTest::addRow("too_many_records")
        << repeatedRecords(drillfile::MaxRecords + 1) << Problem::TooManyRecords << 32768 << sjis;
    QTest::addRow("too_many_records_last_without_line_end")
        << repeatedRecords(drillfile::MaxRecords, "q\ta") << Problem::TooManyRecords << 32768 << sjis;
    QTest::addRow("too_many_records_among_blank_lines")
        << B("\r\n") + repeatedRecords(drillfile::MaxRecords, "\r\n\r\nq\ta\r\n") << Problem::TooManyRecords
        << 32771 << sjis;

    // One character over the limit, to go with the rows that load at exactly the limit.
    const QByteArray tooLong(drillfile::MaxFieldLength + 1, 'x');
    QTest::addRow("question_too_long") << B("a\t1\r\n") + tooLong + "\t1\r\n"
                                       << Problem::QuestionTooLong << 2 << sjis;
    QTest::addRow("answer_too_long") << B("a\t1\r\n\r\nb\t") + tooLong << Problem::AnswerTooLong << 3 << sjis;
    // The pairs fill the answer to the limit in units, and the x after them goes one over. Counted
    // in characters the answer would be little more than half as long and would pass.
    QTest::addRow("answer_too_long_by_a_surrogate_pair")
        << B("q\t") + B("\xf0\x9f\x90\xb6").repeated(drillfile::MaxFieldLength / 2) + "x\n"
        << Problem::AnswerTooLong << 1 << utf8;
    QTest::addRow("japanese_question_too_long")
        << B("\x82\xa0").repeated(drillfile::MaxFieldLength + 1) + "\tx\r\n"
        << Problem::QuestionTooLong << 1 << sjis;
    QTest::addRow("a_million_letters") << QByteArray(1000000, 'x') + "\ty\r\n"
                                       << Problem::QuestionTooLong << 1 << sjis;
}

// The refusals from memory. Besides the result it checks that both lists are back to the empty
// element 0 alone, so a caller that ignores the problem sees no half-read records.
void TestQuestionFile::refusesContent()
{
    QFETCH(QByteArray, input);
    QFETCH(Problem, problem);
    QFETCH(int, line);
    QFETCH(Encoding, encoding);

    const Loaded loaded = drillfile::parseQuestionBytes(input);
    QCOMPARE(loaded.problem, problem);
    QCOMPARE(loaded.line, line);
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(loaded.records.count(), 0);
    QCOMPARE(loaded.records.questions.toStringList(), QStringList{QString()});
    QCOMPARE(loaded.records.answers.toStringList(), QStringList{QString()});
}

namespace {

// Honest lines for the files decodesAsInOne reads: Japanese, mixed scripts,
// and for the UTF encodings emoji and characters beyond the BMP.
QStringList textsIn(Encoding encoding)
{
    // These nine have to exist in code page 932, because encoded() converts them to it. A
    // character that it lacks would leave the input empty, which decodesAsInOne_data() rejects.
    QStringList texts{t(u"コンピューター"),
                      t(u"ファイルリスト"),
                      t(u"あいうえおかきくけこ"),
                      t(u"漢字の読み方を覚える"),
                      t(u"Ελληνικη γλωσσα и Русский"),
                      t(u"ﾊﾝｶｸ ｶﾀｶﾅ"),
                      t(u"ＡＢＣ全角の文字"),
                      t(u"plain ASCII words"),
                      t(u"〒100-0001 東京都千代田区")};
    if (encoding != Encoding::ShiftJis)
        texts += {t(u"café crème brûlée"), t(u"Ελληνικά"),   t(u"한국어 문장"),
                  t(u"犬🐶と猫🐱"),          t(u"𠮷野家の𩸽"), t(u"👩‍💻🇯🇵 mixed")};
    return texts;
}

// At least bytes bytes of records once encoded as encoding, the first line
// led by lead ASCII letters, line ends CR LF, LF and CR in turn.
QString honestText(Encoding encoding, qsizetype bytes, int lead)
{
    const QStringList texts = textsIn(encoding);
    const char *const ends[] = {"\r\n", "\n", "\r"};
    // The leading letters shift the rest of the text by one byte each, or by two in UTF-16,
    // against the fixed ends of the pieces.
    QString text(lead, u'x');
    // UTF-16 takes two bytes a unit, UTF-8 and Shift-JIS no fewer than one.
    const qsizetype perUnit = encoding == Encoding::Utf16 ? 2 : 1;
    // The second condition writes one record even when no size is asked for, since a file without
    // records would be refused.
    for (int i = 0; text.size() * perUnit < bytes || i == 0; ++i) {
        // The steps 7 and 3 pair up differing texts from line to line. With nine texts and i = 2
        // the question is text 5, the answer text 7, and the line ends in CR.
        text += texts[(i * 7) % texts.size()] + u'\t' + texts[(i * 3 + 1) % texts.size()]
                + QLatin1String(ends[i % 3]);
    }
    return text;
}

// Writes the text in the named form. Any name other than the four tested for means code page 932,
// and a conversion that fails gives an empty array for the caller to notice.
QByteArray encoded(const QString &text, const QByteArray &form)
{
    if (form == "utf16le")
        return utf16Bytes(text, QSysInfo::LittleEndian);
    if (form == "utf16be")
        return utf16Bytes(text, QSysInfo::BigEndian);
    const QByteArray utf8 = text.toUtf8();
    if (form == "utf8")
        return utf8;
    if (form == "utf8_bom")
        return "\xef\xbb\xbf" + utf8;
    return convertedInOne(utf8, "UTF-8", "CP932").value_or(QByteArray());
}

} // namespace

// Builds 100 rows from five forms, five sizes and four leads, and further rows that place a
// character exactly across the end of a piece. The input is made here, so a text that cannot be
// encoded fails before a test runs.
void TestQuestionFile::decodesAsInOne_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Encoding>("encoding");

    const QList<QPair<QByteArray, Encoding>> forms{{"shift_jis", Encoding::ShiftJis},
                                                   {"utf8", Encoding::Utf8},
                                                   {"utf8_bom", Encoding::Utf8},
                                                   {"utf16le", Encoding::Utf16},
                                                   {"utf16be", Encoding::Utf16}};
    // From one record to several times the largest piece any decoder takes;
    // the leading letters move every piece end through the characters.
    const QList<QPair<const char *, qsizetype>> sizes{{"one_record", 0},
                                                      {"4KiB", 4096},
                                                      {"16KiB", 16 * 1024},
                                                      {"48KiB", 48 * 1024},
                                                      {"256KiB", 256 * 1024}};
    for (const auto &[form, encoding] : forms) {
        for (const auto &[name, bytes] : sizes) {
            // Shifts of 0 to 3 are enough for a piece end to meet a UTF-8 character of up to four
            // bytes at each of its bytes.
            for (int lead = 0; lead < 4; ++lead) {
                const QByteArray input = encoded(honestText(encoding, bytes, lead), form);
                QVERIFY(!input.isEmpty());
                QTest::addRow("%s_%s_lead_%d", form.constData(), name, lead) << input << encoding;
            }
        }
    }

    // A mark after the mark is text, as one decode keeps it.
    QTest::addRow("utf8_two_marks") << B("\xef\xbb\xbf\xef\xbb\xbfq\ta\n") << Encoding::Utf8;

    // UTF-8 goes in pieces of 16 KiB: a character of each length cut after
    // each of its bytes by the end of the first and of the third piece.
    constexpr qsizetype Piece = 16 * 1024;
    // The characters take two, three, four and three bytes in UTF-8. The last is U+FEFF, which is
    // a byte-order mark at the start of a file and plain text here, even when a piece begins with
    // it.
    for (const QString &character : {t(u"é"), t(u"あ"), t(u"🐶"), QString(QChar(0xFEFF))}) {
        const QByteArray bytes = character.toUtf8();
        // A cut of 0 puts the character right at the start of the next piece, and a cut of 1
        // leaves one byte of it in the piece before.
        for (int cut = 0; cut < bytes.size(); ++cut) {
            for (const qsizetype end : {Piece, 3 * Piece}) {
                // ASCII records up to the character, a line of them after it.
                QByteArray input = B("q\ta\n").repeated(int((end - cut - 8) / 4));
                // Fills up to the exact offset. For an end of 16384 and a cut of 1 there are 4093
                // records of four bytes, 16372 in all; ten w and a Tab bring it to 16383, so one
                // byte of the character falls before the end.
                input += QByteArray(end - cut - 1 - input.size(), 'w') + '\t';
                input += (bytes + QStringLiteral("日本語 ").toUtf8()).repeated(300) + "\n";
                // Checks the arithmetic above. If it were off, the row would still pass without
                // cutting the character where its name says.
                QVERIFY(input.indexOf(bytes) == end - cut);
                QTest::addRow("utf8_U+%04X_cut_after_%d_bytes_at_%lld_KiB", character.toUcs4().first(), cut,
                              static_cast<long long>(end / 1024))
                    << input << Encoding::Utf8;
            }
        }
    }
}

// Takes one conversion of the whole input as the truth and compares both ways in with it: the
// loader, which decodes in place, and the parser, which works on separate bytes. The entire text
// is compared, so a character lost or doubled at a piece end cannot hide.
void TestQuestionFile::decodesAsInOne()
{
    QFETCH(QByteArray, input);
    QFETCH(Encoding, encoding);

    const std::optional<QString> expected = questionFileInOne(input, encoding);
    QVERIFY(expected);
    QVERIFY(writeFile("words.txt", input));
    const Loaded inPlace = drillfile::loadQuestionFile(QFile::encodeName(m_dir->path()), "words.txt");
    const Loaded apart = drillfile::parseQuestionBytes(input);
    for (const Loaded *loaded : {&inPlace, &apart}) {
        QCOMPARE(loaded->problem, Problem::None);
        QCOMPARE(loaded->encoding, encoding);
        QCOMPARE(loaded->records.questions.text(), *expected);
    }
}

// Calls the split directly. The line with U+3000 is skipped, and a line without a Tab is reported
// by its number just as for bytes.
void TestQuestionFile::splitsDecodedText()
{
    // The split works on text alone, whatever it was decoded from.
    const drillfile::Records records =
        drillfile::splitRecords(u16({0x72AC, '\t', 0x3044, '\r', '\n', 0x3000, '\n'}));
    QCOMPARE(records.problem, Problem::None);
    QCOMPARE(records.questions.toStringList(), (QStringList{QString(), u16({0x72AC})}));
    QCOMPARE(records.answers.toStringList(), (QStringList{QString(), u16({0x3044})}));

    const drillfile::Records refused = drillfile::splitRecords(QStringLiteral("a\tb\nc\n"));
    QCOMPARE(refused.problem, Problem::NoTab);
    QCOMPARE(refused.line, 2);
}

// Makes sure that the lists hold positions in one shared text, and that reading outside them is
// harmless.
void TestQuestionFile::fieldsAreSlicesOfTheText()
{
    const Loaded loaded = drillfile::parseQuestionBytes(B("dog\tinu\r\n\x94\x4c\t\x82\xcb\x82\xb1\r\n"));
    QCOMPARE(loaded.problem, Problem::None);
    const drillfile::FieldList &questions = loaded.records.questions;
    const drillfile::FieldList &answers = loaded.records.answers;

    // One buffer for the file's text and both lists, not a string per field.
    QCOMPARE(answers.text().constData(), questions.text().constData());
    // The shared text is the whole file as decoded, Tabs and line ends included, and not the
    // fields strung together.
    QCOMPARE(questions.text(), t(u"dog\tinu\r\n猫\tねこ\r\n"));

    // Two records and the empty element 0 make three.
    QCOMPARE(questions.size(), 3);
    QCOMPARE(answers.size(), 3);
    QCOMPARE(questions.at(2), u16({0x732B}));
    QCOMPARE(answers.at(2), u16({0x306D, 0x3053}));
    // at() gives a string and view() a look into the shared text. They must agree at each
    // position, the empty one at 0 included.
    for (qsizetype i = 0; i < questions.size(); ++i) {
        QCOMPARE(questions.view(i), QStringView(questions.at(i)));
        QCOMPARE(answers.view(i), QStringView(answers.at(i)));
    }
    // Before the list, the place holder, just past the last record, and far beyond: each gives an
    // empty field and no access outside the list.
    for (const qsizetype outside : {qsizetype(-1), qsizetype(0), qsizetype(3), qsizetype(100)}) {
        QVERIFY(questions.at(outside).isEmpty());
        QVERIFY(questions.view(outside).isEmpty());
        QVERIFY(answers.at(outside).isEmpty());
    }
}

// Equality is about the fields, so files that differ in bytes, line ends or encoding may compare
// equal. Questions and answers are judged apart.
void TestQuestionFile::fieldListsCompareFields_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("sameQuestions");
    QTest::addColumn<bool>("sameAnswers");

    QTest::addRow("same_file") << B("a\tb\r\nc\td\r\n") << B("a\tb\r\nc\td\r\n") << true << true;
    QTest::addRow("other_line_ends_and_blank_lines")
        << B("a\tb\r\nc\td\r\n") << B("\na\tb\n\n  \nc\td") << true << true;
    QTest::addRow("other_question") << B("a\tb\r\n") << B("x\tb\r\n") << false << true;
    QTest::addRow("other_answer") << B("a\tb\r\n") << B("a\tx\r\n") << true << false;
    // Both lines have the same letters in the same order. Comparing the text without the field
    // borders would call them equal.
    QTest::addRow("tab_moved") << B("ab\tc\r\n") << B("a\tbc\r\n") << false << false;
    // The first record is the same in both files, so a comparison that stops at the shorter list
    // would miss the difference.
    QTest::addRow("one_record_more") << B("a\tb\r\n") << B("a\tb\r\na\tb\r\n") << false << false;
    // Both files say 猫 and ねこ, so the lists are equal although no byte of the words is the same.
    QTest::addRow("shift_jis_and_utf8") << B("\x94\x4c\t\x82\xcb\x82\xb1\r\n")
                                        << B("\xe7\x8c\xab\t\xe3\x81\xad\xe3\x81\x93\r\n") << true << true;
}

// Compares in both directions, checks that != is the opposite of ==, and holds the result for the
// questions against a comparison of the plain string lists.
void TestQuestionFile::fieldListsCompareFields()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, sameQuestions);
    QFETCH(bool, sameAnswers);

    const Loaded a = drillfile::parseQuestionBytes(first);
    const Loaded b = drillfile::parseQuestionBytes(second);
    QCOMPARE(a.problem, Problem::None);
    QCOMPARE(b.problem, Problem::None);
    QCOMPARE(a.records.questions == b.records.questions, sameQuestions);
    QCOMPARE(b.records.questions == a.records.questions, sameQuestions);
    QCOMPARE(a.records.questions != b.records.questions, !sameQuestions);
    QCOMPARE(a.records.answers == b.records.answers, sameAnswers);
    QCOMPARE(b.records.answers == a.records.answers, sameAnswers);
    QCOMPARE(a.records.questions.toStringList() == b.records.questions.toStringList(), sameQuestions);
}

// A separator is put between folder and name unless the folder already ends in one, as the root
// does.
void TestQuestionFile::path_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    QTest::addRow("folder") << "/opt/drill"
                            << "WORDS.TXT"
                            << "/opt/drill/WORDS.TXT";
    QTest::addRow("folder_with_separator") << "/opt/drill/"
                                           << "WORDS.TXT"
                                           << "/opt/drill/WORDS.TXT";
    QTest::addRow("root") << "/"
                          << "WORDS.TXT"
                          << "/WORDS.TXT";
    QTest::addRow("name_with_blanks_and_japanese")
        << "/opt/drill" << t(u"-単語 帳.txt") << t(u"/opt/drill/-単語 帳.txt");
}

// The function works on the file system's own bytes, so folder, name and expected path go through
// encodeName() alike.
void TestQuestionFile::path()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(drillfile::questionFilePath(QFile::encodeName(folder), QFile::encodeName(name)),
             QFile::encodeName(path));
}

// Names and folders that must all lead to the same content, through a symbolic link too.
void TestQuestionFile::loadsFromFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("viaSymlink");
    QTest::addColumn<bool>("folderWithSeparator");

    QTest::addRow("plain_name") << "words.txt" << false << false;
    QTest::addRow("folder_ending_in_separator") << "words.txt" << false << true;
    QTest::addRow("blanks_japanese_leading_dash") << t(u"-単語 帳.txt") << false << false;
    QTest::addRow("symlink_to_file") << "link.txt" << true << false;
}

void TestQuestionFile::loadsFromFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, viaSymlink);
    QFETCH(bool, folderWithSeparator);

    const QByteArray content = B("dog\tinu\r\n\x94\x4c\t\x82\xcb\x82\xb1\r\n");
    // The file has another name than the link, so the load can succeed only by following the link.
    if (viaSymlink) {
        QVERIFY(writeFile("target.dat", content));
        QVERIFY(QFile::link(m_dir->filePath("target.dat"), m_dir->filePath(name)));
    } else {
        QVERIFY(writeFile(name, content));
    }
    const QByteArray folder = QFile::encodeName(m_dir->path() + (folderWithSeparator ? "/" : ""));
    // Taken after the files are in place, so that what the load itself does to the folder would
    // show.
    const auto before = folderSnapshot(m_dir->path());

    const Loaded loaded = drillfile::loadQuestionFile(folder, QFile::encodeName(name));
    QCOMPARE(loaded.problem, Problem::None);
    QCOMPARE(loaded.records.questions.toStringList(), (QStringList{QString(), "dog", u16({0x732B})}));
    QCOMPARE(loaded.records.answers.toStringList(), (QStringList{QString(), "inu", u16({0x306D, 0x3053})}));
    QCOMPARE(loaded.records.questions.text(), t(u"dog\tinu\r\n猫\tねこ\r\n"));

    // A second load must give the same lists: the first may not use up or alter the file. The
    // folder is compared after both.
    const Loaded again = drillfile::loadQuestionFile(folder, QFile::encodeName(name));
    QCOMPARE(again.records.questions.toStringList(), loaded.records.questions.toStringList());
    QCOMPARE(again.records.answers.toStringList(), loaded.records.answers.toStringList());
    QCOMPARE(folderSnapshot(m_dir->path()), before);
}

// Each row names what stands at the path, the problem it must give, and the reason the user is
// told. A link is judged by what it leads to, so a dangling one counts as a missing file.
void TestQuestionFile::refusesFromFolder_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("reason");

    QTest::addRow("missing") << Setup::Missing << Problem::CannotOpen << expected::FileNotFound;
    QTest::addRow("dangling_symlink")
        << Setup::DanglingSymlink << Problem::CannotOpen << expected::FileNotFound;
    QTest::addRow("directory") << Setup::Directory << Problem::NotRegularFile << expected::NotRegularFile;
    QTest::addRow("symlink_to_directory")
        << Setup::SymlinkToDirectory << Problem::NotRegularFile << expected::NotRegularFile;
    QTest::addRow("fifo") << Setup::Fifo << Problem::NotRegularFile << expected::NotRegularFile;
    QTest::addRow("no_permission") << Setup::NoPermission << Problem::CannotOpen
                                   << expected::FileNoPermission;
    QTest::addRow("larger_than_64_mib") << Setup::TooLarge << Problem::TooLarge << expected::FileTooLarge;
}

// Sets up the path, loads it, and checks the problem, the message and that the folder is
// unchanged.
void TestQuestionFile::refusesFromFolder()
{
    QFETCH(Setup, setup);
    QFETCH(Problem, problem);
    QFETCH(QString, reason);

    const QString name = QStringLiteral("x.txt");
    const QString path = m_dir->filePath(name);
    switch (setup) {
    case Setup::Missing:
        break;
    case Setup::Directory:
        QVERIFY(QDir(m_dir->path()).mkdir(name));
        break;
    case Setup::Fifo:
        // An ordinary open of a FIFO for reading waits until someone writes to it, so a loader
        // that tried this would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        break;
    case Setup::DanglingSymlink:
        QVERIFY(QFile::link(m_dir->filePath("gone.txt"), path));
        break;
    case Setup::SymlinkToDirectory:
        QVERIFY(QDir(m_dir->path()).mkdir("sub"));
        QVERIFY(QFile::link(m_dir->filePath("sub"), path));
        break;
    case Setup::NoPermission:
        // Permissions do not stop root, so the file would load and the row would fail for no fault
        // of the loader.
        if (::geteuid() == 0)
            QSKIP("root may read any file");
        QVERIFY(writeFile(name, "dog\tinu\r\n"));
        // Leaves the owner the right to write but not to read.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        break;
    case Setup::TooLarge: {
        QVERIFY(writeFile(name, "dog\tinu\r\n"));
        QFile file(path);
        // Growing the file to one byte over the limit avoids writing the content. The new bytes
        // read as NUL, but the size has to be refused first.
        QVERIFY(file.resize(drillfile::MaxFileBytes + 1));
        break;
    }
    }
    const auto before = folderSnapshot(m_dir->path());

    const Loaded loaded = drillfile::loadQuestionFile(QFile::encodeName(m_dir->path()), name.toUtf8());
    QCOMPARE(loaded.problem, problem);
    QCOMPARE(loaded.line, 0);
    QCOMPARE(loaded.records.count(), 0);
    QCOMPARE(drillfile::refusalMessage(name.toUtf8(), loaded), expected::refusal("x.txt", reason));
    QCOMPARE(folderSnapshot(m_dir->path()), before);
}

// A FIFO, a FIFO behind a link, and a folder: things that must be told from a regular file without
// opening them.
void TestQuestionFile::refusesWithoutOpening_data()
{
    QTest::addColumn<bool>("folder"); // or else a FIFO
    QTest::addColumn<bool>("throughSymlink");

    QTest::addRow("fifo") << false << false;
    QTest::addRow("symlink_to_fifo") << false << true;
    QTest::addRow("folder") << true << false;
}

// Opening a FIFO or a device can have effects of its own (a writer waiting
// on the FIFO is let go, a tape rewinds), so what is not a regular file is
// refused from a look at it, never opened: the kernel reports every open of
// the watched node, whatever was read from it.
void TestQuestionFile::refusesWithoutOpening()
{
    QFETCH(bool, folder);
    QFETCH(bool, throughSymlink);

    const QString node = m_dir->filePath(QStringLiteral("node"));
    if (folder)
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("node")));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(node).constData(), 0644), 0);
    QByteArray name = "node";
    if (throughSymlink) {
        // The watch is set on the node itself, not on the link, so an open that goes through the
        // link is noticed too.
        QVERIFY(QFile::link(node, m_dir->filePath(QStringLiteral("x.txt"))));
        name = "x.txt";
    }

    // With IN_NONBLOCK the read at the end returns at once when no event is queued. Without it the
    // good case would wait for ever.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY2(watcher >= 0, qPrintable(qt_error_string(errno)));
    // QVERIFY and QCOMPARE return from the function when they fail, so the descriptor is closed by
    // the guard and not by a line at the end.
    const auto closeWatcher = qScopeGuard([watcher] { ::close(watcher); });
    // The watch must be in place before the load, since earlier opens are not reported. Looking at
    // the node's type or size raises no IN_OPEN event.
    QVERIFY(::inotify_add_watch(watcher, QFile::encodeName(node).constData(), IN_OPEN) >= 0);

    const Loaded loaded = drillfile::loadQuestionFile(QFile::encodeName(m_dir->path()), name);
    QCOMPARE(loaded.problem, Problem::NotRegularFile);
    QCOMPARE(drillfile::readQuestionFile(QFile::encodeName(m_dir->filePath(QString::fromUtf8(name)))).problem,
             Problem::NotRegularFile);

    // The kernel fills the buffer with inotify_event structures, hence the alignment.
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watcher, events, sizeof events);
    // If there were an event, got would be positive and the left side 0, and the comparison would
    // fail.
    QCOMPARE(got < 0 ? errno : 0, EAGAIN); // no event: nothing opened it
}

// The limit is inclusive: a file of exactly MaxFileBytes loads, and one byte more is refused.
void TestQuestionFile::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Problem>("problem");

    // The bytes after the one record are blanks without a line end: ignored.
    QTest::addRow("exactly_64_mib") << drillfile::MaxFileBytes << Problem::None;
    QTest::addRow("one_byte_more") << drillfile::MaxFileBytes + 1 << Problem::TooLarge;
}

void TestQuestionFile::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(Problem, problem);

    const QByteArray record = "dog\tinu\r\n";
    // The record is nine bytes long and the rest is filled with spaces. Growing the file with
    // resize() would not do here, because its zero bytes would be refused as NULs.
    QVERIFY(writeFile("big.txt", record + QByteArray(size - record.size(), ' ')));

    const Loaded loaded = drillfile::loadQuestionFile(QFile::encodeName(m_dir->path()), "big.txt");
    QCOMPARE(loaded.problem, problem);
    QCOMPARE(loaded.records.count(), problem == Problem::None ? 1 : 0);
}

// A file of nearly 64 MiB that loads when memory suffices: records of 3000
// bytes a field, in the row's encoding.
QByteArray largeFile(Encoding encoding, bool japanese)
{
    // The record is repeated as often as it fits. In the three one-byte and multi-byte cases it
    // has 6003 bytes and fits 11179 times, 1327 bytes short of 64 MiB; in UTF-16 it has 12006
    // bytes and fits 5589 times.
    QByteArray mark, record;
    // 1000 Japanese characters of three bytes and 3000 ASCII letters of one byte both make 3000
    // bytes in UTF-8.
    const QString question = QString(japanese ? 1000 : 3000, japanese ? QChar(0x3042) : QChar(u'q'));
    const QString answer = QString(japanese ? 1000 : 3000, japanese ? QChar(0x65E5) : QChar(u'a'));
    const QString line = question + QStringLiteral("\t") + answer + QStringLiteral("\r\n");
    switch (encoding) {
    case Encoding::ShiftJis:
        // In Shift-JIS the same characters have two bytes, so 1500 of them are needed to reach
        // 3000.
        record = japanese ? B("\x82\xa0").repeated(1500) + "\t" + B("\x93\xfa").repeated(1500) + "\r\n"
                          : line.toLatin1();
        break;
    case Encoding::Utf8:
        record = line.toUtf8();
        break;
    case Encoding::Utf16:
        mark = B("\xff\xfe");
        // utf16() gives the units in the byte order of the machine, which fits the little-endian
        // mark on a little-endian one.
        record = QByteArray(reinterpret_cast<const char *>(line.utf16()), line.size() * 2);
        break;
    }
    return mark + record.repeated(int((drillfile::MaxFileBytes - mark.size()) / record.size()));
}

// The headroom is how much more address space the load may take. Each encoding gets a row that
// runs out while decoding, since each is decoded in its own way.
void TestQuestionFile::outOfMemory_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<qint64>("headroom");

    // Less than the file: reading fails. More than the file but less than
    // the file and its text together: decoding fails.
    const qint64 mib = 1024 * 1024;
    QTest::addRow("ascii_reading") << Encoding::ShiftJis << false << 32 * mib;
    QTest::addRow("ascii_decoding") << Encoding::ShiftJis << false << 100 * mib;
    // Half as many characters as bytes, at two bytes each in memory, make the text about as large
    // as the file. Both together need about 128 MiB, more than the 100 allowed.
    QTest::addRow("shift_jis_decoding") << Encoding::ShiftJis << true << 100 * mib;
    // The tightest row: three bytes in the file become two in memory, so the text takes about 43
    // MiB and both together about 107.
    QTest::addRow("utf8_decoding") << Encoding::Utf8 << true << 100 * mib;
    QTest::addRow("utf16_decoding") << Encoding::Utf16 << false << 100 * mib;
}

// Loads a large file under a limit that it cannot meet, a small one under the same limit, and the
// large one again without it. The three together show that the refusal comes from memory alone and
// leaves the program usable.
void TestQuestionFile::outOfMemory()
{
    QFETCH(Encoding, encoding);
    QFETCH(bool, japanese);
    QFETCH(qint64, headroom);
    if (!VELKARO_ADDRESS_LIMIT_WORKS)
        QSKIP("an address-space limit means nothing under AddressSanitizer");

    const QByteArray small = B("dog\tinu\r\n\x94\x4c\t\x82\xcb\x82\xb1\r\n");
    QVERIFY(writeFile("small.txt", small));
    {
        // The block frees the bytes before the limit begins; held any longer, they could give the
        // load memory that the row means to deny it.
        const QByteArray large = largeFile(encoding, japanese);
        // Makes sure that the file is close enough to the limit for the headroom figures to hold.
        // The UTF-16 file is the furthest off, by 7328 bytes.
        QVERIFY(large.size() > drillfile::MaxFileBytes - 8 * 1024);
        QVERIFY(writeFile("large.txt", large));
    }

    {
        // The limit belongs to this block, so the last load of the test runs without it.
        const AddressSpaceLimit limit(headroom);
        QVERIFY(limit.active());
        const Loaded refused = drillfile::loadQuestionFile(QFile::encodeName(m_dir->path()), "large.txt");
        QCOMPARE(refused.problem, Problem::OutOfMemory);
        QCOMPARE(refused.records.count(), 0);
        // The text has to be gone too, not just the records, or a refused load would keep its
        // memory.
        QVERIFY(refused.records.questions.text().isEmpty());
        QCOMPARE(drillfile::refusalMessage("large.txt", refused),
                 expected::refusal("large.txt", expected::OutOfMemory));

        // What the failed load took has been given back.
        const Loaded usable = drillfile::loadQuestionFile(QFile::encodeName(m_dir->path()), "small.txt");
        QCOMPARE(usable.problem, Problem::None);
        QCOMPARE(usable.records.answers.toStringList(),
                 (QStringList{QString(), "inu", u16({0x306D, 0x3053})}));
    }

    // Only memory was wanting.
    const Loaded loaded = drillfile::loadQuestionFile(QFile::encodeName(m_dir->path()), "large.txt");
    QCOMPARE(loaded.problem, Problem::None);
    QCOMPARE(loaded.encoding, encoding);
    // The smallest count comes from UTF-16 with 5589 records, so 5000 is safely below each row.
    QVERIFY(loaded.records.count() > 5000);
}

// What the user is told for each problem. The first rows build the result by hand, so that
// failures hard to bring about, such as a read error, can be covered; the parsed rows at the end
// check that the parser fills in what the message needs.
void TestQuestionFile::message_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Loaded>("loaded");
    QTest::addColumn<QString>("message");

    // Builds a refused result with no records. The defaults stand for a problem that concerns the
    // whole file and has no system error behind it.
    const auto refusal = [](Problem problem, int line = 0, Encoding encoding = Encoding::ShiftJis,
                            int error = 0, const QString &systemError = QString()) {
        Loaded loaded;
        loaded.problem = problem;
        loaded.line = line;
        loaded.encoding = encoding;
        loaded.systemErrno = error;
        loaded.systemError = systemError;
        return loaded;
    };
    const auto head = [](const QString &reason) { return expected::refusal("words.txt", reason); };

    // A result without a problem gives an empty message.
    QTest::addRow("loaded") << "words.txt" << Loaded() << QString();
    // The system's own text is left empty here and in the next row, so the reason has to come from
    // the error number.
    QTest::addRow("missing") << "words.txt" << refusal(Problem::CannotOpen, 0, Encoding::ShiftJis, ENOENT)
                             << head(expected::FileNotFound);
    QTest::addRow("no_permission") << "words.txt"
                                   << refusal(Problem::CannotOpen, 0, Encoding::ShiftJis, EACCES)
                                   << head(expected::FileNoPermission);
    // An error number without wording of its own: the system's text is passed on in the message.
    QTest::addRow("read_error") << "words.txt"
                                << refusal(Problem::CannotOpen, 0, Encoding::ShiftJis, EIO,
                                           "Input/output error")
                                << head(expected::fileUnreadable("Input/output error"));
    QTest::addRow("not_regular") << "words.txt" << refusal(Problem::NotRegularFile)
                                 << head(expected::NotRegularFile);
    QTest::addRow("too_large") << "words.txt" << refusal(Problem::TooLarge) << head(expected::FileTooLarge);
    QTest::addRow("bad_shift_jis") << "words.txt" << refusal(Problem::BadEncoding, 5)
                                   << head(expected::badByte(5, "Shift-JIS"));
    QTest::addRow("bad_utf8") << "words.txt" << refusal(Problem::BadEncoding, 12, Encoding::Utf8)
                              << head(expected::badByte(12, "UTF-8"));
    QTest::addRow("no_tab") << "words.txt" << refusal(Problem::NoTab, 7) << head(expected::noTab(7));
    QTest::addRow("no_records") << "words.txt" << refusal(Problem::NoRecords) << head(expected::NoRecords);
    QTest::addRow("bad_utf16") << "words.txt" << refusal(Problem::BadEncoding, 3, Encoding::Utf16)
                               << head(expected::badByte(3, "UTF-16"));
    QTest::addRow("nul_character") << "words.txt" << refusal(Problem::NulCharacter, 4)
                                   << head(expected::nulCharacter(4));
    // The same problem is worded differently for UTF-16, where the NUL is a character of the text
    // and no sign of a file in the wrong format.
    QTest::addRow("nul_character_in_utf16")
        << "words.txt" << refusal(Problem::NulCharacter, 4, Encoding::Utf16)
        << head(expected::nulCharacterInText(4));
    // The result holds only the encoding of the first part. The message has to work out the other
    // one, and the next row does it the other way round.
    QTest::addRow("utf8_then_shift_jis")
        << "words.txt" << refusal(Problem::EncodingChanges, 21, Encoding::Utf8)
        << head(expected::encodingChanges(21, "UTF-8", "Shift-JIS"));
    QTest::addRow("shift_jis_then_utf8")
        << "words.txt" << refusal(Problem::EncodingChanges, 7, Encoding::ShiftJis)
        << head(expected::encodingChanges(7, "Shift-JIS", "UTF-8"));
    QTest::addRow("utf32") << "words.txt" << refusal(Problem::Utf32, 0, Encoding::Utf16)
                           << head(expected::Utf32NotRead);
    QTest::addRow("too_many_records")
        << "words.txt" << refusal(Problem::TooManyRecords, 32770) << head(expected::tooManyRecords(32770));
    QTest::addRow("question_too_long")
        << "words.txt" << refusal(Problem::QuestionTooLong, 9) << head(expected::questionTooLong(9));
    QTest::addRow("answer_too_long") << "words.txt" << refusal(Problem::AnswerTooLong, 12)
                                     << head(expected::answerTooLong(12));
    QTest::addRow("out_of_memory") << "words.txt" << refusal(Problem::OutOfMemory)
                                   << head(expected::OutOfMemory);
    QTest::addRow("name_with_blanks_and_japanese")
        << t(u"-単語 帳.txt") << refusal(Problem::NoRecords)
        << expected::refusal(t(u"-単語 帳.txt"), expected::NoRecords);
    QTest::addRow("parsed_bad_utf8") << "words.txt"
                                     << drillfile::parseQuestionBytes(B("\xef\xbb\xbf"
                                                                        "a\tb\nc\t\xff\n"))
                                     << head(expected::badByte(2, "UTF-8"));
    QTest::addRow("parsed_utf8_stray_byte")
        << "words.txt"
        << drillfile::parseQuestionBytes(QStringLiteral("日本\tにほん\n東京\tとうきょう\n").toUtf8()
                                         + "\xff\t1\n")
        << head(expected::badByte(3, "UTF-8"));
    QTest::addRow("parsed_utf16_nul") << "words.txt"
                                      << drillfile::parseQuestionBytes(B("\xfe\xff"
                                                                         "\0a\0\t\0b\0\n\0c\0\t\0\0"))
                                      << head(expected::nulCharacterInText(2));
    QTest::addRow("parsed_utf32_be") << "words.txt"
                                     << drillfile::parseQuestionBytes(B("\0\0\xfe\xff"
                                                                        "\0\0\0a\0\0\0\t\0\0\0b"))
                                     << head(expected::Utf32NotRead);
    QTest::addRow("parsed_utf8_joined_to_shift_jis")
        << "words.txt"
        << drillfile::parseQuestionBytes(QStringLiteral("犬\tいぬ\r\n").toUtf8()
                                         + B("\x8a\x77\x8d\x5a\t\x82\xaa\x82\xc1\x82\xb1\x82\xa4\r\n"))
        << head(expected::encodingChanges(2, "UTF-8", "Shift-JIS"));
}

// The name is handed over as UTF-8 bytes, as a file name arrives from the system.
void TestQuestionFile::message()
{
    QFETCH(QString, name);
    QFETCH(Loaded, loaded);
    QFETCH(QString, message);
    QCOMPARE(drillfile::refusalMessage(name.toUtf8(), loaded), message);
}

// Sizes on either side of one progress step, an empty file, and -1 for a file that is not there.
void TestQuestionFile::readingTellsItsProgress_data()
{
    QTest::addColumn<qint64>("size"); // -1: no file

    QTest::addRow("empty") << qint64(0);
    QTest::addRow("one_byte") << qint64(1);
    QTest::addRow("one_mebibyte") << qint64(1024 * 1024);
    QTest::addRow("three_and_a_half_mebibytes") << qint64(3 * 1024 * 1024 + 512 * 1024);
    QTest::addRow("missing") << qint64(-1);
}

void TestQuestionFile::readingTellsItsProgress()
{
    QFETCH(qint64, size);
    // The size -1 becomes an empty array. The bytes are left uninitialized because the loop below
    // sets each of them.
    QByteArray content(std::max<qint64>(size, 0), Qt::Uninitialized);
    // The letters a to w repeat every 23 bytes, which does not fit into a power of two. A block of
    // 1 MiB read twice or put in the wrong place would show, since offset 1048576 holds g and not
    // a.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 23);
    if (size >= 0)
        QVERIFY(writeFile(QStringLiteral("f.txt"), content));
    const QByteArray path = QFile::encodeName(m_dir->filePath(QStringLiteral("f.txt")));

    QList<QPair<qint64, qint64>> told;
    const drillfile::ReadResult read =
        drillfile::readQuestionFile(path, [&told](qint64 bytesRead, qint64 fileSize) {
            told.append({bytesRead, fileSize});
        });
    // The same read without a callback: being told the progress must change neither the result nor
    // the bytes.
    const drillfile::ReadResult plain = drillfile::readQuestionFile(path);
    QCOMPARE(read.problem, plain.problem);
    QCOMPARE(read.bytes, plain.bytes);
    // A file that cannot be opened has no size to report, so the callback must not have been
    // called.
    if (size < 0) {
        QCOMPARE(read.problem, drillfile::Problem::CannotOpen);
        QVERIFY(told.isEmpty());
        return;
    }
    QCOMPARE(read.bytes, content);
    // Rising to the file's size, each step telling that size.
    qint64 before = 0;
    // Strictly rising from 0, so a report that nothing has been read is ruled out. For the empty
    // file this means no report at all.
    for (const auto &[bytesRead, fileSize] : std::as_const(told)) {
        QCOMPARE(fileSize, size);
        QVERIFY(bytesRead > before);
        before = bytesRead;
    }
    // The last report must reach the full size, so that a progress display does not stop short.
    QCOMPARE(before, size);
    // Up to 1 MiB a single report will do; a larger file has to be told in steps.
    if (size > 1024 * 1024)
        QVERIFY2(told.size() > 1, "a large file tells its progress more than once");
}

// Makes main() with a QCoreApplication, so the tests run without a display. The class is declared
// in a .cpp file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestQuestionFile)
#include "tst_questionfile.moc"
