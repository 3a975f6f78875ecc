#pragma once

// Every text the drill engine shows. The odd spellings ("Nomber", "nomber",
// "BORNUS", "Bornus", "TRYED", "Missanswer", "Will Be Appear") are the
// program's own and deliberate: keep them, blanks included.

#include <QChar>
#include <QString>

namespace drilltext {

// The message table, by entry (Msg::Right ... Msg::ExtraPointsAsBonus).
inline const QString Right = QStringLiteral("YOUR ANSWER IS RIGHT");
inline const QString WrongTryAgain = QStringLiteral("YOUR ANSWER IS WRONG. TRY AGAIN!");
inline const QString WrongShowAnswer = QStringLiteral("YOUR ANSWER IS WRONG. I'LL DISPLAY CORRECT ANSWER.");
inline const QString TryNext = QStringLiteral("TRY NEXT QUESTION.");
inline const QString PassSummary = QStringLiteral("YOU ALREADY TRYED ALL QUESTION. I'LL REPEAT QUESTION.");
inline const QString YouGot = QStringLiteral("You got  ");
inline const QString ExtraPointsAsBonus = QStringLiteral("  Extra Points as BORNUS.");

// The right-answer feedback puts the extra points in parentheses after entry 21.
inline const QString ExtraPointsOpen = QStringLiteral("     (");
inline const QString ExtraPointsClose = QStringLiteral(")");

// The question form: the question, then its number in this frame.
inline const QString QuestionNumberOpen = QStringLiteral("  (Question Nomber ");
inline const QString QuestionNumberClose = QStringLiteral(")");

// Appended to the message when F3 keeps the question for later.
inline const QString RepetitionNote = QStringLiteral("     This Question Will Be Appear Again.");

// The pass summary after entry 25, each piece followed by its number.
inline const QString MissanswerNomberIs = QStringLiteral("          Your Missanswer nomber is ");
inline const QString TakingTimeIs = QStringLiteral("     Taking Time is ");
inline const QString YouGotEndingBonus = QStringLiteral("     You got ");
inline const QString PointsOfEndingBornus = QStringLiteral("Points of Ending Bornus.");
inline const QString TotalScoreIs = QStringLiteral("     Your Total Score of this game is ");

// The pause-length box and its three outcomes; a number of seconds stands
// after CurrentWaitSec and WaitSecChangedTo. A line break inside a message
// box text is the single character 13.
inline constexpr QChar LineBreak = QChar(13);
inline const QString WaitSecPrompt = QStringLiteral("画面チェンジ時の待ち秒数を設定します。");
inline const QString WaitSecTitle = QStringLiteral("待ち秒数設定");
inline const QString NotANumber = QStringLiteral("入力された数値が正しくありません。");
inline const QString WaitSecUnchanged = QStringLiteral("待ち秒数の設定は変更されませんでした。");
inline const QString CurrentWaitSec = QStringLiteral("現在設定されている待ち秒数  ");
inline const QString Seconds = QStringLiteral("秒");
inline const QString WaitSecChangedTo = QStringLiteral("画面チェンジ時の待ち秒数は ");
inline const QString SecondsChanged = QStringLiteral("秒に変更されました。");
inline const QString WhileFileOpen = QStringLiteral("変更はこのVLファイル開いている間のみ有効です。");
inline const QString WholeNumberHalfWidth = QStringLiteral("整数を半角で入力してください。");

// The about box, one line each, with an empty line after the version.
inline const QString AboutName = QStringLiteral("VELKARO!");
inline const QString AboutVersion = QStringLiteral("Ver. 1.00");
inline const QString AboutDealsWith = QStringLiteral("This Version only deal with *.VKD Files");
inline const QString AboutCannotDealWith = QStringLiteral("This Version can not deal with *.VKX Files");

} // namespace drilltext
