#pragma once

// The texts of the box that refuses a question file: a heading naming the
// file, then the reason. %1, %2 and %3 are filled in the order the comment
// of each gives. The odd spellings are the program's own and deliberate.

#include <QString>

namespace ui::refusaltext {

inline const QString Heading = QStringLiteral("問題ファイル「%1」を開けませんでした。"); // the file's name

inline const QString NotFound = QStringLiteral("ファイルが見つかりません。");
inline const QString NoPermission = QStringLiteral("ファイルを読み取る権限がありません。");
inline const QString ReadFailedBecause =
    QStringLiteral("ファイルを読み取れませんでした（%1）。"); // the system's reason
inline const QString ReadFailed = QStringLiteral("ファイルを読み取れませんでした。");
inline const QString NotRegularFile =
    QStringLiteral("フォルダーや特殊なファイルは問題ファイルとして使えません。");
inline const QString TooLarge = QStringLiteral("ファイルが大きすぎます。問題ファイルは64MiBまでです。");
inline const QString BadByte =
    QStringLiteral("%1行目に、%2の文字として正しくないバイトがあります。"); // line, encoding
inline const QString CannotConvert = QStringLiteral("%1の文字コードを変換できませんでした。"); // encoding
inline const QString NulCharacter =
    QStringLiteral("%1行目にNUL文字（コード0）があります。テキストファイルではないか、"
                   "BOMのないUTF-16で保存されています。"); // line
inline const QString SaveAgain = QStringLiteral("Shift-JISかUTF-8で保存し直してください。");
inline const QString NulCharacterInText = QStringLiteral("%1行目にNUL文字（コード0）があります。"); // line
inline const QString EncodingChanges =
    QStringLiteral("%1行目から文字コードが%2から%3に変わっています。"); // line, encoding, encoding
inline const QString SaveInOneEncoding =
    QStringLiteral("ファイル全体を1つの文字コードで保存し直してください。");
inline const QString Utf32 = QStringLiteral("UTF-32のファイルは読めません。");
inline const QString SaveAgainWithUtf16 =
    QStringLiteral("Shift-JIS、UTF-8、またはBOM付きのUTF-16で保存し直してください。");
inline const QString NoTab = QStringLiteral("%1行目にタブがありません。"); // line
inline const QString SeparateByTab = QStringLiteral("問題と答えの間はタブで区切ってください。");
inline const QString NoRecords = QStringLiteral("問題が1つもありません。");
inline const QString TooManyRecords =
    QStringLiteral("問題が多すぎます。1つのファイルに入れられる問題は%1問までですが、"
                   "%2行目が%3問目です。"); // the limit, line, the limit + 1
inline const QString FieldTooLong = QStringLiteral(
    "%1行目の%2が長すぎます。問題と答えは、それぞれ%3文字までです。"); // line, field, the limit
inline const QString QuestionField = QStringLiteral("問題");
inline const QString AnswerField = QStringLiteral("答え");
inline const QString OutOfMemory = QStringLiteral("メモリが足りないため、ファイルを読み込めませんでした。");

inline const QString ShiftJisName = QStringLiteral("Shift-JIS");
inline const QString Utf8Name = QStringLiteral("UTF-8");
inline const QString Utf16Name = QStringLiteral("UTF-16");

} // namespace ui::refusaltext
