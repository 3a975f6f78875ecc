// Folders and names as bytes: how a name is shown, what a folder lists, and
// that the bytes listed are the bytes opened. Real folders in a temporary
// folder, with names that are not UTF-8.

#include "drillfile/folderlisting.h"
#include "drillfile/paths.h"
#include "drillfile/questionfile.h"
#include "drillfile/shownname.h"
#include "tests/support/asnobody.h"
#include "tests/support/bytefolder.h"
#include "tests/support/deepfolder.h"
#include "tests/support/expectedtexts.h"
#include "tests/support/hidingcharacters.h"
#include "ui/common/refusalmessage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using drillfile::displayName;

namespace {

// Reads up to the terminating zero, so the literal needs no length. A character beyond U+FFFF,
// such as the apple U+1F34E, arrives as its surrogate pair and stays whole.
QString t(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Keeps the order of the listing, so comparing the result checks the sorting as well as the
// contents. The listing's error is not looked at here, which is why callers compare it with 0
// first.
QStringList shownNames(const drillfile::FolderListing &listing)
{
    QStringList shown;
    for (const drillfile::ListedFile &file : listing.files)
        shown.append(file.shown);
    return shown;
}

} // namespace

// Qt Test calls the private slots in the order declared, and feeds a slot from the one named like
// it with _data. init and cleanup run around each row and not just each slot, so entries made for
// one row cannot turn up in the listing of the next.
class TestFileNames : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shownName_data();
    void shownName();
    void blankLookingCharactersShowAsCodes_data();
    void blankLookingCharactersShowAsCodes();
    void debiansJapaneseManPagesShowAsWritten();
    void escapesCannotBeForged_data();
    void escapesCannotBeForged();
    void listsEveryQuestionFileByItsBytes_data();
    void listsEveryQuestionFileByItsBytes();
    void listedBytesAreTheBytesOpened();
    void sortedRegardlessOfLetterCase_data();
    void sortedRegardlessOfLetterCase();
    void realNamesSortAsQtComparesThem();
    void folderThatCannotBeListed_data();
    void folderThatCannotBeListed();
    void refusalShowsTheNameMadeVisible();
    void namedPathLeadsToItsFolder_data();
    void namedPathLeadsToItsFolder();
    void namedPathFromTheWorkingFolder();
    void folderDeeperThanPathMaxListsAndOpens();
    void openFolderTakesAnyPath_data();
    void openFolderTakesAnyPath();

private:
    // Dereferences m_dir, so it may be called only between init and cleanup.
    QByteArray folder() const { return m_dir->path(); }

    // Held by pointer so that init can put a new folder in its place for each row.
    std::unique_ptr<ByteFolder> m_dir;
};

// A check that fails here keeps the test itself from running, so the tests can use folder()
// without checking it again.
void TestFileNames::init()
{
    m_dir = std::make_unique<ByteFolder>();
    QVERIFY(m_dir->isValid());
}

void TestFileNames::cleanup()
{
    // Runs after a failed row too, since a failed check merely returns from the test function.
    m_dir.reset();
}

// Each row gives the raw bytes of a name and the text expected for them. The rows go from names
// valid in one encoding, through names valid in two, to broken bytes and characters that must
// become codes.
void TestFileNames::shownName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");

    QTest::addRow("ascii") << B("words.txt") << QStringLiteral("words.txt");
    QTest::addRow("utf8_japanese") << B("\xe8\x8b\xb1\xe5\x8d\x98\xe8\xaa\x9e.txt") << t(u"英単語.txt");
    // The same three kanji as in the row above, in two bytes each instead of three. 0x89 cannot
    // begin a UTF-8 character, so only the Shift-JIS reading is left.
    QTest::addRow("shift_jis") << B("\x89\x70\x92\x50\x8c\xea.txt") << t(u"英単語.txt");
    QTest::addRow("shift_jis_hiragana_a") << B("\x82\xa0.txt") << t(u"あ.txt");
    // The second byte of this kanji is 0x5C, the ASCII backslash. It has to be taken as half of
    // the character; escaping bytes before decoding them would tear the kanji apart and show a
    // doubled backslash.
    QTest::addRow("shift_jis_trail_byte_5c") << B("\x95\x5c.txt") << t(u"表.txt");
    // This character is in code page 932 but not in plain JIS X 0208, so a stricter Shift-JIS
    // decoder would refuse the name.
    QTest::addRow("shift_jis_nec_extension") << B("\x87\x40.txt") << t(u"①.txt");
    // Short Shift-JIS that is valid UTF-8 as well: the more plausible text.
    QTest::addRow("shift_jis_half_width_valid_utf8_latin_extended") << B("\xc5\xbd.txt") << t(u"ﾅｽ.txt");
    // As UTF-8 the two bytes are the one Arabic letter U+063D; as code page 932 each is a
    // half-width katakana of its own, 0xD8 and 0xBD giving U+FF98 and U+FF7D.
    QTest::addRow("shift_jis_half_width_valid_utf8_arabic") << B("\xd8\xbd.txt") << t(u"ﾘｽ.txt");
    // Two well-formed UTF-8 characters, U+06BD and U+05F0, from two different scripts, against
    // four half-width katakana.
    QTest::addRow("shift_jis_half_width_valid_utf8_arabic_and_hebrew")
        << B("\xda\xbd\xd7\xb0.txt") << t(u"ﾚｽﾗｰ.txt");
    // The bytes C5 BD again, which alone before .txt are shown as katakana. The Latin letters
    // after them turn the choice to UTF-8 and U+017D. The literal is split because a hex escape
    // takes in all hex digits that follow, and the e of "ena" is one.
    QTest::addRow("utf8_latin_extended_in_a_word") << B("\xc5\xbd"
                                                        "ena.txt")
                                                   << t(u"Žena.txt");
    QTest::addRow("utf8_accent_in_a_word") << B("caf\xc3\xa9.txt") << t(u"café.txt");
    // C2 B0 would be two half-width katakana in code page 932. The split literal keeps the C from
    // being read as a digit of the escape.
    QTest::addRow("utf8_degree_sign") << B("\xc2\xb0"
                                           "C.txt")
                                      << t(u"°C.txt");
    QTest::addRow("utf8_greek_letter") << B("\xce\xa6.txt") << t(u"Φ.txt");
    // The six bytes can also be cut as a pair, a single byte, a pair and a single byte, which is
    // how Shift-JIS reads them. The two kanji of the UTF-8 reading have to win.
    QTest::addRow("utf8_kanji_valid_as_shift_jis") << B("\xe6\xa3\xae\xe7\x94\xba.txt") << t(u"森町.txt");
    QTest::addRow("invalid_ff") << B("\xff.txt") << QStringLiteral("\\xFF.txt");
    // One bad byte does not cost the name its readable part: the two kanji before it stay as text
    // and only the 0xFF becomes a code.
    QTest::addRow("utf8_with_a_stray_byte") << B("\xe6\x97\xa5\xe6\x9c\xac\xff.txt") << t(u"日本\\xFF.txt");
    // 0x82 opens a two-byte Shift-JIS character, but the full stop after it, 0x2E, cannot be a
    // second byte, as those start at 0x40. In UTF-8 0x82 can only continue a character. Neither
    // reading holds, so the byte is shown as a code.
    QTest::addRow("lone_shift_jis_lead_byte") << B("a\x82.txt") << QStringLiteral("a\\x82.txt");
    // E6 97 lacks its third byte for UTF-8 but is a complete pair in Shift-JIS, so the whole name
    // is valid there and no code is needed.
    QTest::addRow("utf8_cut_short_reads_as_shift_jis") << B("a\xe6\x97.txt") << t(u"a譌.txt");
    // The same cut character, with an 0xFF that rules out Shift-JIS as well. Each byte of the cut
    // character gets a code of its own, so three codes appear.
    QTest::addRow("utf8_cut_short_and_a_stray_byte")
        << B("a\xe6\x97\xff.txt") << QStringLiteral("a\\xE6\\x97\\xFF.txt");
    // These bytes would spell U+D800, half of a surrogate pair, which UTF-8 does not allow. They
    // must come out as three byte codes and not as a lone surrogate in the QString.
    QTest::addRow("utf8_surrogate") << B("\xed\xa0\x80.txt") << QStringLiteral("\\xED\\xA0\\x80.txt");
    // C0 AF is the overlong spelling of a slash, which a decoder must refuse, since no file name
    // can hold a slash. The 0xFF after it excludes the other reading, in which C0 and AF are two
    // half-width katakana.
    QTest::addRow("utf8_overlong_slash") << B("\xc0\xaf\xff.txt") << QStringLiteral("\\xC0\\xAF\\xFF.txt");
    // Line feed, carriage return and tab have short codes; the other control characters below get
    // their number.
    QTest::addRow("line_feed") << B("a\nb.txt") << QStringLiteral("a\\nb.txt");
    QTest::addRow("carriage_return") << B("a\rb.txt") << QStringLiteral("a\\rb.txt");
    QTest::addRow("tab") << B("a\tb.txt") << QStringLiteral("a\\tb.txt");
    // Only the escape character and the delete character become codes. What is left of the
    // terminal sequence, "[31m", is harmless text once the escape is gone.
    QTest::addRow("escape_and_delete") << B("\x1b[31m\x7f.txt") << QStringLiteral("\\u001B[31m\\u007F.txt");
    QTest::addRow("c1_next_line") << B("a\xc2\x85"
                                       "b.txt")
                                  << QStringLiteral("a\\u0085b.txt");
    // Shown raw, U+202E would have the text after it drawn from right to left, so that the name
    // would seem to end differently than it does.
    QTest::addRow("right_to_left_override")
        << B("evil\xe2\x80\xaetxt.exe.txt") << QStringLiteral("evil\\u202Etxt.exe.txt");
    QTest::addRow("isolates_and_marks") << B("\xe2\x81\xa6"
                                             "a\xe2\x81\xa9\xe2\x80\x8f.txt")
                                        << QStringLiteral("\\u2066a\\u2069\\u200F.txt");
    // U+FEFF inside a name is a character like any other: it has to appear as a code and not be
    // dropped as a byte-order mark.
    QTest::addRow("zero_width_space_and_bom")
        << B("a\xe2\x80\x8b\xef\xbb\xbf.txt") << QStringLiteral("a\\u200B\\uFEFF.txt");
    QTest::addRow("line_separator") << B("a\xe2\x80\xa8"
                                         "b.txt")
                                    << QStringLiteral("a\\u2028b.txt");
    QTest::addRow("tag_character_beyond_bmp")
        << B("a\xf3\xa0\x80\x81.txt") << QStringLiteral("a\\U000E0001.txt");
    // Codes are also made after a Shift-JIS reading: the line feed is escaped though the name is
    // not UTF-8.
    QTest::addRow("shift_jis_with_line_feed") << B("\x82\xa0\n.txt") << t(u"あ\\n.txt");
    // Doubling the backslash is what tells a real one from the start of a code;
    // escapesCannotBeForged rests on it.
    QTest::addRow("backslash") << B("a\\b.txt") << QStringLiteral("a\\\\b.txt");
    // The ordinary space is the one blank shown as it is, here at the front, doubled, and before
    // the ending.
    QTest::addRow("blanks_kept") << B(" a  b .txt") << QStringLiteral(" a  b .txt");
    // Common in Japanese text, yet shown as a code, because at the front of a name it would look
    // like mere indentation.
    QTest::addRow("ideographic_space") << B("\xe3\x80\x80"
                                            "a.txt")
                                       << QStringLiteral("\\u3000a.txt");
    // The letter e and the accent U+0301 remain two characters. Composing them to one would show
    // text that differs from the name's own.
    QTest::addRow("combining_accent_kept") << t(u"cafe\u0301.txt").toUtf8() << t(u"cafe\u0301.txt");
    // No folding of widths either: full-width Latin and half-width katakana keep their forms.
    QTest::addRow("fullwidth_and_halfwidth_kept") << t(u"ＡＢｶﾅ.txt").toUtf8() << t(u"ＡＢｶﾅ.txt");
    QTest::addRow("emoji_kept") << B("\xf0\x9f\x8d\x8e.txt") << t(u"\U0001F34E.txt");
    QTest::addRow("empty") << QByteArray() << QString();
}

// The second check does not depend on the expected column, so a row whose expected text held a
// hiding character by mistake would still fail.
void TestFileNames::shownName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const QString text = displayName(name);
    QCOMPARE(text, shown);
    QVERIFY2(!hasHidingCharacters(text), qPrintable(text));
}

// Each character stands between "apple" and ".txt", where it would be overlooked if shown raw.
void TestFileNames::blankLookingCharactersShowAsCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    // The label goes through "%s" because addRow takes a printf format. fromUcs4 makes a surrogate
    // pair where the character needs one, so the same helper serves the rows beyond U+FFFF.
    const auto row = [](const char *label, char32_t c, const QString &code) {
        const QString name = QStringLiteral("apple") + QString::fromUcs4(&c, 1) + QStringLiteral(".txt");
        QTest::addRow("%s", label) << name << QStringLiteral("apple%1.txt").arg(code);
    };
    // The Hangul fillers count as letters in Unicode though they are drawn as nothing, so a check
    // for spaces and control characters alone would let them pass.
    row("hangul_filler", 0x3164, QStringLiteral("\\u3164"));
    row("hangul_choseong_filler", 0x115F, QStringLiteral("\\u115F"));
    row("hangul_jungseong_filler", 0x1160, QStringLiteral("\\u1160"));
    row("halfwidth_hangul_filler", 0xFFA0, QStringLiteral("\\uFFA0"));
    // A Braille pattern with no dots: a symbol by its category and not default-ignorable, so it
    // has to be listed separately.
    row("braille_blank", 0x2800, QStringLiteral("\\u2800"));
    row("object_replacement", 0xFFFC, QStringLiteral("\\uFFFC"));
    row("en_quad", 0x2000, QStringLiteral("\\u2000"));
    row("hair_space", 0x200A, QStringLiteral("\\u200A"));
    row("medium_mathematical_space", 0x205F, QStringLiteral("\\u205F"));
    row("no_break_space", 0x00A0, QStringLiteral("\\u00A0"));
    row("narrow_no_break_space", 0x202F, QStringLiteral("\\u202F"));
    row("ogham_space", 0x1680, QStringLiteral("\\u1680"));
    row("soft_hyphen", 0x00AD, QStringLiteral("\\u00AD"));
    row("combining_grapheme_joiner", 0x034F, QStringLiteral("\\u034F"));
    row("khmer_inherent_vowel", 0x17B4, QStringLiteral("\\u17B4"));
    row("mongolian_vowel_separator", 0x180E, QStringLiteral("\\u180E"));
    row("mongolian_variation_selector", 0x180B, QStringLiteral("\\u180B"));
    row("variation_selector_16", 0xFE0F, QStringLiteral("\\uFE0F"));
    // Unicode assigns no character here but reserves the place as ignorable, so the code must not
    // depend on the character being assigned.
    row("unassigned_ignorable", 0x2065, QStringLiteral("\\u2065"));
    row("unassigned_specials", 0xFFF0, QStringLiteral("\\uFFF0"));
    row("shorthand_format_control", 0x1BCA0, QStringLiteral("\\U0001BCA0"));
    row("musical_symbol_begin_beam", 0x1D173, QStringLiteral("\\U0001D173"));
    row("variation_selector_supplement", 0xE0100, QStringLiteral("\\U000E0100"));
    // The last code point of the ignorable range that begins at U+E0000; the row for U+E1000 below
    // stands just past it.
    row("unassigned_tag_plane", 0xE0FFF, QStringLiteral("\\U000E0FFF"));
    // The neighbours of those ranges are ordinary characters.
    row("before_hangul_filler", 0x3163, t(u"\u3163"));
    // One past U+FE0F, the last variation selector, which is shown as a code above. A range one
    // too long would fail here.
    row("after_variation_selectors", 0xFE10, t(u"\uFE10"));
    row("after_tag_plane", 0xE1000, QString::fromUcs4(U"\U000E1000", 1));
}

void TestFileNames::blankLookingCharactersShowAsCodes()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(displayName(name.toUtf8()), shown);
    QVERIFY2(!hasHidingCharacters(displayName(name.toUtf8())), qPrintable(shown));
}

// Builds the expected text by its own short rules and compares it with displayName line by line.
// Both sides share the list of hiding characters, so what is tested is the decoding, the form of
// the codes and that nothing else is changed.
void TestFileNames::debiansJapaneseManPagesShowAsWritten()
{
    // Text no one here wrote: every line of Debian's Japanese manual pages,
    // taken as a name, shows character for character, but for what
    // hidingcharacters.h lists and a backslash.
    const QDir pages(QStringLiteral("/usr/share/man/ja/man1"));
    const QStringList files = pages.entryList({QStringLiteral("*.1.gz")}, QDir::Files, QDir::Name);
    if (files.size() < 50)
        QSKIP("Debian's manpages-ja is not installed");
    // A set, so that a kanji repeated on many pages counts once towards the number asked for at
    // the end.
    QSet<char32_t> kanji;
    qsizetype escaped = 0;
    for (const QString &file : files) {
        QProcess zcat;
        zcat.start(QStringLiteral("zcat"), {pages.filePath(file)});
        // Also false when zcat cannot be started, so a missing program fails the test instead of
        // giving empty pages.
        QVERIFY2(zcat.waitForFinished(10000), qPrintable(file));
        const QByteArray bytes = zcat.readAllStandardOutput();
        // The expected text is made from a UTF-8 decode, so a page in another encoding has nothing
        // to be compared with.
        if (!QByteArrayView(bytes).isValidUtf8())
            continue;
        // Splitting at line feeds means none is left in a line, which is why the branches below
        // have no case for one.
        for (const QByteArray &line : bytes.split('\n')) {
            QString expected;
            // Goes by code points and not by UTF-16 units, so a character beyond U+FFFF gets one
            // code.
            for (const char32_t c : QString::fromUtf8(line).toUcs4()) {
                // Backslash, tab and carriage return are tested before hidesText because they have
                // short codes, and a numbered code would be expected for any of them that
                // hidesText also accepts.
                if (c == U'\\') {
                    expected += QStringLiteral("\\\\");
                } else if (c == U'\t') {
                    expected += QStringLiteral("\\t");
                } else if (c == U'\r') {
                    expected += QStringLiteral("\\r");
                } else if (hidesText(c)) {
                    const QString digits = QString::number(uint(c), 16).toUpper();
                    expected += c > 0xFFFF ? QStringLiteral("\\U") + digits.rightJustified(8, u'0')
                                           : QStringLiteral("\\u") + digits.rightJustified(4, u'0');
                    ++escaped;
                } else {
                    expected += QString::fromUcs4(&c, 1);
                    // The main block of kanji, U+4E00 to U+9FFF. Rarer ones outside it are
                    // compared too, but not counted.
                    if (c >= 0x4E00 && c <= 0x9FFF)
                        kanji.insert(c);
                }
            }
            QCOMPARE(displayName(line), expected);
        }
    }
    // Enough real text to mean something: many kanji, and the full-width
    // spaces Japanese text holds among what is shown as a code.
    QVERIFY2(kanji.size() > 1000, qPrintable(QString::number(kanji.size())));
    // Counts only what came through hidesText; backslashes, tabs and carriage returns do not add
    // to it.
    QVERIFY2(escaped > 0, "no character of the pages is shown as a code");
}

// Each lookalike spells out in plain characters what the first name is shown as, or nearly so. The
// byte 0xFF is shown as \xFF, while a name made of those four characters is shown as \\xFF.
void TestFileNames::escapesCannotBeForged_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("lookalike");

    QTest::addRow("byte_escape") << B("\xff.txt") << B("\\xFF.txt");
    QTest::addRow("line_feed") << B("a\nb.txt") << B("a\\nb.txt");
    QTest::addRow("override") << B("\xe2\x80\xae.txt") << B("\\u202E.txt");
    // Two backslashes are shown as four and one as two. If a pair were taken for an escaped
    // backslash already, the two names would look the same.
    QTest::addRow("backslash_pair") << B("\\\\.txt") << B("\\.txt");
}

void TestFileNames::escapesCannotBeForged()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, lookalike);
    QVERIFY2(displayName(name) != displayName(lookalike), qPrintable(displayName(name)));
}

// The expected names stand in the order of the listing, which goes by the shown text. A name that
// starts with a code therefore sorts by its backslash, 0x5C, before the lower-case letters.
void TestFileNames::listsEveryQuestionFileByItsBytes_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QStringList>("shown");

    QTest::addRow("shift_jis_and_invalid_names")
        << QByteArrayList{B("\x82\xa0.txt"), B("\xff\xfe.TXT"), B("b.txt"), B("\x89\x70.doc")}
        << QStringList{t(u"\\xFF\\xFE.TXT"), QStringLiteral("b.txt"), t(u"あ.txt")};
    // Two files whose bytes differ but whose shown text is the same. Both must be listed, so
    // entries may not be merged or looked up by what is shown.
    QTest::addRow("the_same_text_in_two_encodings")
        << QByteArrayList{B("\xe3\x81\x82.txt"), B("\x82\xa0.txt")}
        << QStringList{t(u"あ.txt"), t(u"あ.txt")};
    QTest::addRow("control_characters")
        << QByteArrayList{B("a\nb.txt"), B("b.txt"),
                          B("\xe2\x80\xae"
                            "c.txt")}
        << QStringList{QStringLiteral("\\u202Ec.txt"), QStringLiteral("a\\nb.txt"), QStringLiteral("b.txt")};
    // Left out are a folder although its name ends in .txt, a hidden file, a link to nothing, and
    // a name that is only the ending. A link to an existing file is listed, under the link's own
    // name.
    QTest::addRow("no_folders_hidden_files_or_dangling_links") << QByteArrayList{
        B("a.txt"), B("d\xff.txt/"), B(".hidden.txt"), B("gone\xff.txt>none"), B("link\x82\xa0.txt>a.txt"),
        B(".txt")} << QStringList{QStringLiteral("a.txt"), t(u"linkあ.txt")};
    // No files and error 0: an empty folder has to differ from one that could not be read.
    QTest::addRow("empty_folder") << QByteArrayList{} << QStringList{};
}

void TestFileNames::listsEveryQuestionFileByItsBytes()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QStringList, shown);
    for (const QByteArray &entry : entries)
        QVERIFY2(makeByteEntry(folder(), entry), entry.toHex().constData());

    const drillfile::FolderListing listing = drillfile::listQuestionFiles(folder());
    QCOMPARE(listing.error, 0);
    QCOMPARE(shownNames(listing), shown);
    // Ties the two fields together: the shown text must belong to the bytes beside it, as it is
    // the bytes that are opened later.
    for (const drillfile::ListedFile &file : listing.files)
        QCOMPARE(file.shown, displayName(file.name));
}

// Letters compare regardless of case, and names equal in that respect by their exact text, so
// A.txt comes before a.TXT since 0x41 is less than 0x61. Folding to upper case instead would put [
// (0x5B) and _ (0x5F) after Z (0x5A).
void TestFileNames::sortedRegardlessOfLetterCase_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QStringList>("shown");

    // Letter case folds to lower case, so the punctuation between the upper
    // and the lower case letters comes before every letter.
    QTest::addRow("ascii_letters_digits_punctuation")
        << QByteArrayList{B("b.txt"), B("A.txt"), B("_u.txt"), B("[x.txt"),
                          B("a.TXT"), B("Z.txt"), B("~t.txt"), B("1.txt")}
        << QStringList{"1.txt", "[x.txt", "_u.txt", "A.txt", "a.TXT", "b.txt", "Z.txt", "~t.txt"};
    // Beyond ASCII the order goes by code point and not by any language's alphabet: Ä folds to
    // U+00E4 and é is U+00E9, so both come after z.
    QTest::addRow("ascii_among_other_letters")
        << QByteArrayList{B("\xc3\xa9"
                            "a.txt"),
                          B("f.txt"),
                          B("E.txt"),
                          B("\xc3\x84.txt"),
                          B("z.txt"),
                          B("e.TXT")}
        << QStringList{"E.txt", "e.TXT", "f.txt", "z.txt", t(u"Ä.txt"), t(u"éa.txt")};
    // Sorted by the codes as shown. After the a come a full stop (0x2E), a backslash (0x5C) and b
    // (0x62); of the two names with a code, the second backslash (0x5C) goes before the t (0x74).
    QTest::addRow("escaped_names_among_plain_ones")
        << QByteArrayList{B("a\\b.txt"), B("a\tb.txt"), B("A.txt"), B("ab.txt")}
        << QStringList{"A.txt", "a\\\\b.txt", "a\\tb.txt", "ab.txt"};
}

void TestFileNames::sortedRegardlessOfLetterCase()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QStringList, shown);
    for (const QByteArray &entry : entries)
        QVERIFY2(makeByteEntry(folder(), entry), entry.toHex().constData());

    const drillfile::FolderListing listing = drillfile::listQuestionFiles(folder());
    QCOMPARE(listing.error, 0);
    QCOMPARE(shownNames(listing), shown);
    // The order Qt's own comparison regardless of case gives, names shown
    // alike then by their text and their bytes.
    QList<drillfile::ListedFile> byQt = listing.files;
    std::sort(byQt.begin(), byQt.end(), [](const drillfile::ListedFile &a, const drillfile::ListedFile &b) {
        if (const int folded = QString::compare(a.shown, b.shown, Qt::CaseInsensitive); folded != 0)
            return folded < 0;
        // The bytes decide last, because names in different encodings can have the same shown
        // text. Without that the order of such a pair would be left to the sort.
        return a.shown != b.shown ? a.shown < b.shown : a.name < b.name;
    });
    // Holds the expected column against Qt's comparison, so a row with a wrong order fails even if
    // the listing agrees with it. The 0 is the error field of a listing made up for shownNames.
    QCOMPARE(shownNames({byQt, 0}), shown);
}

// Tests the listing's order against QString::compare on a large, uncontrolled set of names, where
// the rows above have only a few chosen ones.
void TestFileNames::realNamesSortAsQtComparesThem()
{
    // Names nobody here chose: the programs, documented packages and
    // catalogues' languages of this system, each made a question file.
    QSet<QByteArray> names;
    // The ending changes with the number of names so far, .TXT while it is even and .txt while it
    // is odd, so both forms of the ending get mixed through the order.
    for (const char *where : {"/usr/bin", "/usr/share/doc", "/usr/share/locale", "/usr/share/fonts/truetype"})
        for (const QString &entry :
             QDir(QString::fromLatin1(where)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            names.insert(QFile::encodeName(entry) + (names.size() % 2 ? ".txt" : ".TXT"));
    if (names.size() < 100)
        QSKIP("too few names on this system");
    // as_const keeps the loop from detaching, and so copying, the shared set.
    for (const QByteArray &name : std::as_const(names))
        QVERIFY2(makeByteEntry(folder(), name), name.constData());

    const drillfile::FolderListing listing = drillfile::listQuestionFiles(folder());
    QCOMPARE(listing.error, 0);
    QList<drillfile::ListedFile> byQt = listing.files;
    std::sort(byQt.begin(), byQt.end(), [](const drillfile::ListedFile &a, const drillfile::ListedFile &b) {
        if (const int folded = QString::compare(a.shown, b.shown, Qt::CaseInsensitive); folded != 0)
            return folded < 0;
        return a.shown != b.shown ? a.shown < b.shown : a.name < b.name;
    });
    // Nothing may be lost on the way: the listing must have as many files as were made, less those
    // whose names start with a dot, which it leaves out.
    QCOMPARE(listing.files.size(),
             qsizetype(names.size() - std::count_if(names.begin(), names.end(), [](const QByteArray &n) {
                           return n.startsWith('.');
                       })));
    QCOMPARE(shownNames(listing), shownNames({byQt, 0}));
}

// Lists a folder, opens what was listed by the bytes given, and tells by the contents whether the
// right file was opened.
void TestFileNames::listedBytesAreTheBytesOpened()
{
    // The folder's own name is not UTF-8 either, and the two Shift-JIS names
    // differ only where a lossy decoding would make them equal.
    const QByteArray sub = folder() + B("/\x82\xa0\xff dir");
    QCOMPARE(::mkdir(sub.constData(), 0700), 0);
    QVERIFY(makeByteEntry(sub, B("\xff\xfe.txt")));
    QVERIFY(makeByteEntry(sub, B("\xff\xfd.txt")));
    // Only this file is rewritten. The other keeps what makeByteEntry put in it, and the last
    // check expects that to read as dog.
    const int fd = ::open((sub + B("/\xff\xfd.txt")).constData(), O_WRONLY | O_TRUNC);
    QVERIFY(fd >= 0);
    // Ten bytes: cat, a tab, neko, and the line end of two.
    QCOMPARE(::write(fd, "cat\tneko\r\n", 10), 10);
    ::close(fd);

    const drillfile::FolderListing listing = drillfile::listQuestionFiles(sub);
    QCOMPARE(listing.error, 0);
    QCOMPARE(listing.files.size(), 2);
    QStringList questions;
    for (const drillfile::ListedFile &file : listing.files) {
        const drillfile::Loaded loaded = drillfile::loadQuestionFile(sub, file.name);
        QCOMPARE(loaded.problem, drillfile::Problem::None);
        // Index 0 is the empty entry before the records, so the first question is at 1.
        questions.append(loaded.records.questions.at(1));
    }
    // The code \xFD sorts before \xFE, so cat comes first. Opening the wrong file would give the
    // two in reverse, or one of them twice.
    QCOMPARE(questions, (QStringList{QStringLiteral("cat"), QStringLiteral("dog")}));
}

// The setup names a case that the test function prepares; the error is the errno the listing has
// to pass on unchanged.
void TestFileNames::folderThatCannotBeListed_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("error");

    QTest::addRow("missing") << "missing" << ENOENT;
    QTest::addRow("deleted") << "deleted" << ENOENT;
    QTest::addRow("a_file") << "file" << ENOTDIR;
    QTest::addRow("no_read_permission") << "unreadable" << EACCES;
    // Names can be read from such a folder, but nothing in it can be looked at. The listing must
    // report that and not come back as an empty folder.
    QTest::addRow("readable_but_not_searchable") << "unsearchable" << EACCES;
}

void TestFileNames::folderThatCannotBeListed()
{
    QFETCH(QString, setup);
    QFETCH(int, error);

    // Nobody may pass through the test's own folder, not into sub.
    QCOMPARE(::chmod(folder().constData(), 0711), 0);
    QByteArray target = folder() + "/sub";
    QCOMPARE(::mkdir(target.constData(), 0755), 0);
    QVERIFY(makeByteEntry(target, "a.txt"));
    if (setup == u"missing") {
        target += "/missing";
    } else if (setup == u"deleted") {
        // The file has to go first, as rmdir removes only an empty folder.
        QCOMPARE(::unlink((target + "/a.txt").constData()), 0);
        QCOMPARE(::rmdir(target.constData()), 0);
    } else if (setup == u"file") {
        target += "/a.txt";
    } else if (setup == u"unreadable") {
        // The owner keeps write and search permission, and others get none at all.
        QCOMPARE(::chmod(target.constData(), 0300), 0);
    } else if (setup == u"unsearchable") {
        // Others may read the names but lack the search bit, so looking at any entry fails.
        QCOMPARE(::chmod(target.constData(), 0744), 0);
    }

    drillfile::FolderListing listing;
    {
        // The guard's block holds the listing alone, so the chmod that restores the folder and the
        // checks run after it has ended. The listing is declared outside to outlive it.
        const AsNobody nobody;
        listing = drillfile::listQuestionFiles(target);
    }
    ::chmod(target.constData(), 0700);
    QCOMPARE(listing.error, error);
    // A failure part of the way through must not leave some files behind, which a caller could
    // take for the whole folder.
    QVERIFY(listing.files.isEmpty());
}

// Follows a name from the disk to the message: the loader gets the raw bytes, and refusalMessage
// gets them too and has to make them visible itself.
void TestFileNames::refusalShowsTheNameMadeVisible()
{
    // In turn a line feed, U+202E, a stray byte, U+3164 and U+2000, so one name needs a short
    // code, numbered codes and a byte code.
    const QByteArray name = B("x\n\xe2\x80\xae\xff\xe3\x85\xa4\xe2\x80\x80.txt");
    const int fd = ::open((folder() + '/' + name).constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "no tab here\r\n", 13), 13);
    ::close(fd);

    const drillfile::Loaded loaded = drillfile::loadQuestionFile(folder(), name);
    QCOMPARE(loaded.problem, drillfile::Problem::NoTab);
    const QString message = ui::refusalMessage(name, loaded);
    QCOMPARE(message, expected::refusal(t(u"x\\n\\u202E\\xFF\\u3164\\u2000.txt"), expected::noTab(1)));
    // Searches for the raw characters as well, so the test does not rest only on the helper that
    // builds the expected message.
    for (const QChar c : {QChar(10), QChar(0x202E), QChar(0x3164), QChar(0x2000)})
        QVERIFY2(!message.contains(c), qPrintable(QString::number(c.unicode(), 16)));
}

// A system call refuses a path longer than PATH_MAX as a whole, so both the listing and the loader
// have to reach such a folder in some other way.
void TestFileNames::folderDeeperThanPathMaxListsAndOpens()
{
    const DeepFolder deep;
    QVERIFY(deep.isValid());
    QVERIFY(deep.write("words.txt", "cat\tneko\r\n"));
    // Has good contents but the wrong ending, so it must be missing from the list.
    QVERIFY(deep.write("notes.doc", "cat\tneko\r\n"));
    QVERIFY(deep.write(B("\x82\xa0.TXT"), "dog\tinu\r\n"));

    const drillfile::FolderListing listing = drillfile::listQuestionFiles(deep.path());
    QCOMPARE(listing.error, 0);
    QCOMPARE(shownNames(listing), (QStringList{QStringLiteral("words.txt"), t(u"あ.TXT")}));
    QStringList questions;
    for (const drillfile::ListedFile &file : listing.files) {
        const drillfile::Loaded loaded = drillfile::loadQuestionFile(deep.path(), file.name);
        QCOMPARE(loaded.problem, drillfile::Problem::None);
        questions.append(loaded.records.questions.at(1));
    }
    QCOMPARE(questions, (QStringList{QStringLiteral("cat"), QStringLiteral("dog")}));

    // What cannot be opened there is told as anywhere else.
    const drillfile::Loaded missing = drillfile::loadQuestionFile(deep.path(), "gone.txt");
    QCOMPARE(missing.problem, drillfile::Problem::CannotOpen);
    // The errno has to be that of the missing file and not ENAMETOOLONG, which opening the long
    // path in one go would give.
    QCOMPARE(missing.systemErrno, ENOENT);
    QCOMPARE(drillfile::listQuestionFiles(deep.path() + "/gone").error, ENOENT);
}

// Each row names a way of writing the path. The three with an error go wrong on the way down, and
// the error must say what is wrong there and not that the path is long.
void TestFileNames::openFolderTakesAnyPath_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("error"); // 0: opens the deepest folder

    QTest::addRow("short") << "short" << 0;
    QTest::addRow("deep") << "deep" << 0;
    QTest::addRow("deep, doubled slashes") << "doubled" << 0;
    QTest::addRow("deep, trailing slash") << "trailing" << 0;
    QTest::addRow("deep, relative to the working folder") << "relative" << 0;
    QTest::addRow("deep, through a link") << "link" << 0;
    QTest::addRow("deep, a name longer than a name may be") << "longname" << ENAMETOOLONG;
    QTest::addRow("deep, missing on the way") << "missing" << ENOENT;
    QTest::addRow("deep, a file on the way") << "file" << ENOTDIR;
}

// Compares the folder opened with the one wanted by device and inode, since paths this long cannot
// be handed to stat.
void TestFileNames::openFolderTakesAnyPath()
{
    QFETCH(QString, how);
    QFETCH(int, error);

    const DeepFolder deep;
    QVERIFY(deep.isValid());
    // Taken from the descriptor the helper holds on the deepest folder; the row "short" replaces
    // it with the base folder's.
    struct stat wanted {};
    QCOMPARE(::fstat(deep.fd(), &wanted), 0);
    QByteArray path = deep.path();
    // A slash at least 2000 bytes below the base, so that the missing folder of one row lies well
    // inside the tree and not at its start.
    const qsizetype middle = path.indexOf('/', deep.base().size() + 2000);
    QVERIFY(middle > 0);
    // The row "relative" changes the working folder, which belongs to the whole process. A
    // descriptor leads back to it whatever its path, and O_PATH asks for no read permission.
    const int working = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(working >= 0);

    if (how == u"short") {
        path = deep.base();
        QCOMPARE(::fstatat(AT_FDCWD, path.constData(), &wanted, 0), 0);
    } else if (how == u"doubled") {
        path.replace('/', "//");
    } else if (how == u"trailing") {
        path += "/";
    } else if (how == u"relative") {
        QCOMPARE(::chdir(deep.base().constData()), 0);
        // Drops the base and the slash after it, as a slash left at the front would make the path
        // absolute again.
        path = path.mid(deep.base().size() + 1);
        QVERIFY(path.size() > PATH_MAX);
    } else if (how == u"link") {
        // base/link stands for the first folder of the tree.
        const qsizetype first = path.indexOf('/', deep.base().size() + 1);
        QCOMPARE(::symlink(path.left(first).constData(), (deep.base() + "/link").constData()), 0);
        // The path goes on from the slash after the first folder, so all but one of its components
        // are the same.
        path = deep.base() + "/link" + path.mid(first);
    } else if (how == u"longname") {
        // One byte more than a single name may have, so ENAMETOOLONG is the right answer here even
        // when the path is walked in steps.
        path += '/' + QByteArray(NAME_MAX + 1, 'n');
    } else if (how == u"missing") {
        // Goes in before the slash, so .../a/b becomes .../a/missing/b.
        path.insert(middle, "/missing");
    } else if (how == u"file") {
        QVERIFY(deep.write("a.txt", "x"));
        path += "/a.txt/deeper";
    }
    // Confirms that the row tests what it claims to: a path short enough for one system call would
    // pass without any special handling.
    QVERIFY(path.size() > PATH_MAX || how == u"short");

    errno = 0;
    const int fd = drillfile::openFolder(path, O_RDONLY);
    // Kept at once, because fchdir, close and the checks below may change errno.
    const int openError = errno;
    // Going back comes before the result is checked, because a failed check returns and would
    // leave later tests in the wrong folder.
    QCOMPARE(::fchdir(working), 0);
    ::close(working);
    if (error != 0) {
        QCOMPARE(fd, -1);
        QCOMPARE(openError, error);
        return;
    }
    QVERIFY2(fd >= 0, strerror(openError));
    struct stat opened {};
    QCOMPARE(::fstat(fd, &opened), 0);
    const int flags = ::fcntl(fd, F_GETFD);
    ::close(fd);
    // An inode number is unique only within its device, so the two are compared together.
    QCOMPARE(opened.st_ino, wanted.st_ino);
    QCOMPARE(opened.st_dev, wanted.st_dev);
    // The caller asked for O_RDONLY alone, so openFolder itself has to add close-on-exec.
    QVERIFY(flags & FD_CLOEXEC);
}

// File and Folder come with the folder they lead to, even when they cannot be read; for Missing
// and Other both folder and file name stay empty.
void TestFileNames::namedPathLeadsToItsFolder_data()
{
    using drillfile::PathKind;
    // entries: made in the test's folder F (makeByteEntry's forms, and
    // "name|" a FIFO); path: relative to F, or as it stands when it starts
    // with '/' or is empty; locked: an entry given the mode; folder: where it
    // leads, relative to F (or absolute).
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArray>("locked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<PathKind>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("fileName");

    const QByteArrayList none;
    // Entries are made in this order, so a folder has to stand before what it holds.
    const QByteArrayList plain{"a.txt", "sub/", "sub/b.txt"};
    QTest::addRow("file") << plain << QByteArray() << 0 << QByteArray("a.txt") << PathKind::File << 0
                          << QByteArray("") << QByteArray("a.txt");
    QTest::addRow("file in a subfolder") << plain << QByteArray() << 0 << QByteArray("sub/b.txt")
                                         << PathKind::File << 0 << QByteArray("sub") << QByteArray("b.txt");
    // The folder comes back without dots, so one folder has one spelling however it was reached.
    QTest::addRow("file through dot-dot") << plain << QByteArray() << 0 << QByteArray("sub/../sub/./b.txt")
                                          << PathKind::File << 0 << QByteArray("sub") << QByteArray("b.txt");
    QTest::addRow("link to a file elsewhere keeps its own name")
        << QByteArrayList{"sub/", "sub/real.txt", "link.txt>sub/real.txt"} << QByteArray() << 0
        << QByteArray("link.txt") << PathKind::File << 0 << QByteArray("") << QByteArray("link.txt");
    // Links among the folders are followed, unlike the link in the row above, so alias becomes
    // sub.
    QTest::addRow("file in a linked folder")
        << QByteArrayList{"sub/", "sub/b.txt", "alias>sub"} << QByteArray() << 0 << QByteArray("alias/b.txt")
        << PathKind::File << 0 << QByteArray("sub") << QByteArray("b.txt");
    QTest::addRow("folder") << plain << QByteArray() << 0 << QByteArray("sub") << PathKind::Folder << 0
                            << QByteArray("sub") << QByteArray();
    QTest::addRow("folder with a trailing slash")
        << plain << QByteArray() << 0 << QByteArray("sub//") << PathKind::Folder << 0 << QByteArray("sub")
        << QByteArray();
    QTest::addRow("linked folder") << QByteArrayList{"sub/", "alias>sub"} << QByteArray() << 0
                                   << QByteArray("alias") << PathKind::Folder << 0 << QByteArray("sub")
                                   << QByteArray();
    QTest::addRow("the root") << none << QByteArray() << 0 << QByteArray("/") << PathKind::Folder << 0
                              << QByteArray("/") << QByteArray();
    QTest::addRow("name in no encoding")
        << QByteArrayList{B("\x82\xa0\xff.txt")} << QByteArray() << 0 << B("\x82\xa0\xff.txt")
        << PathKind::File << 0 << QByteArray("") << B("\x82\xa0\xff.txt");
    QTest::addRow("folder named in no encoding")
        << QByteArrayList{B("\x82\xa0\xff/"), B("\x82\xa0\xff/a.txt")} << QByteArray() << 0
        << B("\x82\xa0\xff/a.txt") << PathKind::File << 0 << B("\x82\xa0\xff") << QByteArray("a.txt");
    QTest::addRow("missing") << plain << QByteArray() << 0 << QByteArray("nothing.txt") << PathKind::Missing
                             << ENOENT << QByteArray() << QByteArray();
    QTest::addRow("dangling link") << QByteArrayList{"gone.txt>nowhere.txt"} << QByteArray() << 0
                                   << QByteArray("gone.txt") << PathKind::Missing << ENOENT << QByteArray()
                                   << QByteArray();
    QTest::addRow("through a file") << plain << QByteArray() << 0 << QByteArray("a.txt/b.txt")
                                    << PathKind::Missing << ENOTDIR << QByteArray() << QByteArray();
    QTest::addRow("empty") << none << QByteArray() << 0 << QByteArray() << PathKind::Missing << ENOENT
                           << QByteArray() << QByteArray();
    // A C function would stop at the zero byte and find a.txt, which exists here. The whole name
    // has to count, and there is no such file.
    QTest::addRow("NUL cuts no name short") << plain << QByteArray() << 0 << B("a.txt\0.png")
                                            << PathKind::Missing << ENOENT << QByteArray() << QByteArray();
    // Opening a FIFO for reading waits for a writer, so it has to be recognised without that;
    // otherwise the test would hang.
    QTest::addRow("FIFO") << QByteArrayList{"pipe.txt|"} << QByteArray() << 0 << QByteArray("pipe.txt")
                          << PathKind::Other << 0 << QByteArray() << QByteArray();
    QTest::addRow("device") << none << QByteArray() << 0 << QByteArray("/dev/null") << PathKind::Other << 0
                            << QByteArray() << QByteArray();
    // The path is still known to be a file, with its folder and name, and the error says that it
    // cannot be read.
    QTest::addRow("unreadable file") << plain << QByteArray("a.txt") << 0200 << QByteArray("a.txt")
                                     << PathKind::File << EACCES << QByteArray("") << QByteArray("a.txt");
    QTest::addRow("unreadable folder") << plain << QByteArray("sub") << 0300 << QByteArray("sub")
                                       << PathKind::Folder << EACCES << QByteArray("sub") << QByteArray();
    // Whether the file exists cannot be found out, so it is Missing, but with EACCES and not
    // ENOENT.
    QTest::addRow("file in a folder that cannot be searched")
        << plain << QByteArray("sub") << 0600 << QByteArray("sub/b.txt") << PathKind::Missing << EACCES
        << QByteArray() << QByteArray();
}

void TestFileNames::namedPathLeadsToItsFolder()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, locked);
    QFETCH(int, mode);
    QFETCH(QByteArray, path);
    QFETCH(drillfile::PathKind, kind);
    QFETCH(int, error);
    // This local hides the member function of the same name, hence this->folder() below.
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, fileName);

    // Resolved once, so that a temporary folder reached through a link still compares.
    char *resolved = ::realpath(this->folder().constData(), nullptr);
    QVERIFY(resolved);
    const QByteArray base(resolved);
    ::free(resolved);
    for (const QByteArray &entry : std::as_const(entries)) {
        // The FIFO is made here, and the | is cut from its name.
        if (entry.endsWith('|'))
            QCOMPARE(::mkfifo((base + '/' + entry.chopped(1)).constData(), 0600), 0);
        else
            QVERIFY2(makeByteEntry(base, entry), entry.toHex().constData());
    }
    // Nobody may pass through the test's own folder, and read what it holds.
    QCOMPARE(::chmod(base.constData(), 0711), 0);
    // Sets modes in a second pass, so they do not depend on the umask. Links are left out because
    // chmod follows them and would fail on the dangling one; a FIFO keeps its 0600.
    for (const QByteArray &entry : std::as_const(entries)) {
        if (!entry.endsWith('/') && !entry.endsWith('|') && !entry.contains('>'))
            QCOMPARE(::chmod((base + '/' + entry).constData(), 0644), 0);
        else if (entry.endsWith('/'))
            QCOMPARE(::chmod((base + '/' + entry.chopped(1)).constData(), 0755), 0);
    }
    // Has to follow the pass above, which would otherwise undo the row's mode.
    if (!locked.isEmpty())
        QCOMPARE(::chmod((base + '/' + locked).constData(), mode_t(mode)), 0);
    // An empty path must reach resolvePath empty; with the base put before it, it would name the
    // test's folder.
    const bool asGiven = path.isEmpty() || path.startsWith('/');

    drillfile::NamedPath named;
    {
        const AsNobody nobody;
        named = drillfile::resolvePath(asGiven ? path : base + '/' + path);
    }
    QCOMPARE(named.kind, kind);
    QCOMPARE(named.error, error);
    if (kind == drillfile::PathKind::File || kind == drillfile::PathKind::Folder) {
        // An absolute folder stands as it is, an empty one means the test's own folder, and any
        // other lies below that.
        const QByteArray expectedFolder = folder.startsWith('/') ? folder
                                          : folder.isEmpty()     ? base
                                                                 : base + '/' + folder;
        QCOMPARE(named.folder, expectedFolder);
    } else {
        QCOMPARE(named.folder, QByteArray());
    }
    QCOMPARE(named.fileName, fileName);
}

// Relative paths are resolved against the working folder of the moment, yet the folder in the
// result must be absolute, so it still holds after the working folder has changed.
void TestFileNames::namedPathFromTheWorkingFolder()
{
    QVERIFY(makeByteEntry(folder(), "a.txt"));
    QVERIFY(makeByteEntry(folder(), "sub/"));
    char *resolved = ::realpath(folder().constData(), nullptr);
    QVERIFY(resolved);
    const QByteArray base(resolved);
    ::free(resolved);
    const QByteArray before = QFile::encodeName(QDir::currentPath());
    QCOMPARE(::chdir((base + "/sub").constData()), 0);
    const drillfile::NamedPath file = drillfile::resolvePath("../a.txt");
    const drillfile::NamedPath here = drillfile::resolvePath(".");
    QCOMPARE(::chdir(base.constData()), 0);
    // A bare name has no slash to split at, so its folder can only come from the working folder.
    const drillfile::NamedPath bare = drillfile::resolvePath("a.txt");
    // Restored before the results are checked, since a failed check returns and the working folder
    // is shared by the whole process.
    QCOMPARE(::chdir(before.constData()), 0);

    QCOMPARE(file.kind, drillfile::PathKind::File);
    QCOMPARE(file.folder, base);
    QCOMPARE(file.fileName, QByteArray("a.txt"));
    QCOMPARE(here.kind, drillfile::PathKind::Folder);
    QCOMPARE(here.folder, base + "/sub");
    QCOMPARE(bare.kind, drillfile::PathKind::File);
    QCOMPARE(bare.folder, base);
    QCOMPARE(bare.fileName, QByteArray("a.txt"));
}

// Sets up a QCoreApplication without a GUI, so the tests run where there is no display.
QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
