#pragma once

// Every text a user sees that the tests expect, written out once. They are
// literals on purpose: taken from the product's own constants, a text changed
// by mistake would still pass. The odd spellings ("Nomber", "BORNUS", "TRYED",
// "Missanswer", "Will Be Appear", "ChengeSec") are the program's own.
//
// Inside a message box text the program breaks lines with CR (13); a box on
// screen shows them as LF, which `shownInBox` gives.

#include <QChar>
#include <QString>
#include <QStringList>

namespace expected {

inline QString num(qint64 value)
{
    return QString::number(value);
}

// The drill's feedback in Text1.
inline const QString Right = QStringLiteral("YOUR ANSWER IS RIGHT");
inline const QString WrongTryAgain = QStringLiteral("YOUR ANSWER IS WRONG. TRY AGAIN!");
inline const QString WrongShowAnswer = QStringLiteral("YOUR ANSWER IS WRONG. I'LL DISPLAY CORRECT ANSWER.");
inline const QString TryNext = QStringLiteral("TRY NEXT QUESTION.");
inline const QString AllTried = QStringLiteral("YOU ALREADY TRYED ALL QUESTION. I'LL REPEAT QUESTION.");
inline const QString YouGot = QStringLiteral("You got  ");
inline const QString ExtraPointsAsBonus = QStringLiteral("  Extra Points as BORNUS.");
inline const QString RepetitionNote = QStringLiteral("     This Question Will Be Appear Again.");

inline QString rightFeedback(int extraPoints)
{
    return Right + QStringLiteral("     (You got  ") + num(extraPoints)
           + QStringLiteral("  Extra Points as BORNUS.)");
}

// The question as Text1 shows it, with its number.
inline QString questionForm(const QString &question, int number)
{
    return question + QStringLiteral("  (Question Nomber ") + num(number) + u')';
}

// The pieces of the pass summary, in the order Text1 shows them.
inline const QString MissesLead = QStringLiteral("Your Missanswer nomber is ");
inline const QString TimeLead = QStringLiteral("     Taking Time is ");
inline const QString BonusLead = QStringLiteral("     You got ");
inline const QString BonusTail = QStringLiteral("Points of Ending Bornus.");
inline const QString TotalLead = QStringLiteral("     Your Total Score of this game is ");

inline QString summary(qint64 misses, qint64 seconds, qint64 bonus, qint64 total)
{
    return AllTried + QStringLiteral("          ") + MissesLead + num(misses) + TimeLead + num(seconds)
           + BonusLead + num(bonus) + BonusTail + TotalLead + num(total);
}

// The counters of the bottom row.
inline QString askedCounter(int asked)
{
    return QStringLiteral("Q.") + num(asked);
}
// The progress caption up to its percentage.
inline QString progressLead(int done, int total)
{
    return num(done) + QStringLiteral(" / ") + num(total) + QStringLiteral(" / ");
}
inline QString progress(int done, int total, const QString &percent)
{
    return progressLead(done, total) + percent + u'%';
}
// What the loader writes into Label7 before the first question shows.
inline QString loadedCount(int total)
{
    return QStringLiteral("0 / ") + num(total);
}

// MAINFORM.
inline const QString MainCaption = QStringLiteral("QUIZ.......");
inline const QString ScoreHeading = QStringLiteral("SCORE");
inline const QString TimeHeading = QStringLiteral("TIME PAST");
inline const QString ProgressHeading = QStringLiteral("DONE / TOTAL / PERCENT");
inline const QString Option1Caption = QStringLiteral("NORMAL");
inline const QString Option2Caption = QStringLiteral("MEMORIZE");
inline const QString Option3Caption = QStringLiteral("SPEEDY");
inline const QString ExitCaption = QStringLiteral("終了");
inline const QString OkCaption = QStringLiteral("OK");

// MAINFORM's menus.
inline const QString FileMenu = QStringLiteral("ファイル");
inline const QString OpenItem = QStringLiteral("開く");
inline const QString EndItem = QStringLiteral("終了");
inline const QString ConfigMenu = QStringLiteral("設定");
inline const QString PauseLengthItem = QStringLiteral("次画面への切替速度");
inline const QString CopyrightItem = QStringLiteral("著作権");

// The pause-length input box and its three outcomes.
inline const QChar BoxBreak(13);
inline const QString PauseLengthTitle = QStringLiteral("待ち秒数設定");
inline const QString PauseLengthPrompt = QStringLiteral("画面チェンジ時の待ち秒数を設定します。");
inline const QString CancelCaption = QStringLiteral("キャンセル");

inline QString pauseLengthChanged(int seconds)
{
    return QStringLiteral("画面チェンジ時の待ち秒数は ") + num(seconds)
           + QStringLiteral("秒に変更されました。") + BoxBreak
           + QStringLiteral("変更はこのVLファイル開いている間のみ有効です。");
}
inline QString pauseLengthNotChanged(int seconds)
{
    return QStringLiteral("入力された数値が正しくありません。") + BoxBreak
           + QStringLiteral("待ち秒数の設定は変更されませんでした。") + BoxBreak
           + QStringLiteral("現在設定されている待ち秒数  ") + num(seconds) + QStringLiteral("秒");
}
inline const QString PauseLengthOutOfRange = QStringLiteral("入力された数値が正しくありません。") + BoxBreak
                                             + QStringLiteral("整数を半角で入力してください。");

// The about box, line by line.
inline const QStringList AboutLines = {QStringLiteral("VELKARO!"), QStringLiteral("Ver. 1.00"), QString(),
                                       QStringLiteral("This Version only deal with *.VKD Files"),
                                       QStringLiteral("This Version can not deal with *.VKX Files")};
inline QString about()
{
    return AboutLines.join(BoxBreak);
}

// A message box text as it shows on screen.
inline QString shownInBox(QString text)
{
    text.replace(BoxBreak, u'\n');
    return text;
}

// SELECTFILE.
inline const QString SelectCaption = QStringLiteral("SELECT VL FILE");
inline const QString SelectHeading = QStringLiteral("PLEASE SELECT VL FILE.");
inline QString selectDescription(const QString &folder)
{
    return QStringLiteral("Lists the question files of the folder ") + folder;
}
inline const QString FileListDescription =
    QStringLiteral("Double-click a file or press Enter to start its drill; arrow keys move the highlight; "
                   "Ctrl+O opens a question file of another folder, Ctrl+Shift+O lists another folder");
inline const QString FileListToolTip =
    QStringLiteral("Ctrl+O: open a question file of another folder\nCtrl+Shift+O: list another folder");
inline const QString OpenFileTitle = QStringLiteral("問題ファイルを開く");
inline const QString OpenFolderTitle = QStringLiteral("問題ファイルのフォルダーを開く");
inline const QString FolderNotFound = QStringLiteral("フォルダーが見つかりません。");
inline const QString FolderNoPermission = QStringLiteral("フォルダーを読む権限がありません。");
inline QString folderUnreadable(const QString &systemError)
{
    return QStringLiteral("フォルダーを読めません（") + systemError + QStringLiteral("）。");
}
inline const QString FolderEmpty = QStringLiteral("問題ファイル（*.txt）がありません。");
inline const QString FolderClickToRetry = QStringLiteral("上の文字のクリックか F5 で読み直し。");
inline QString folderProblem(const QString &reason, const QString &folder)
{
    return reason + u'\n' + folder + u'\n' + FolderClickToRetry;
}

// The loader's refusals: a head naming the file, a CR, the reason.
inline QString refusal(const QString &shownName, const QString &reason)
{
    return QStringLiteral("問題ファイル「") + shownName + QStringLiteral("」を開けませんでした。") + BoxBreak
           + reason;
}
inline const QString FileNotFound = QStringLiteral("ファイルが見つかりません。");
inline const QString FileNoPermission = QStringLiteral("ファイルを読み取る権限がありません。");
inline QString fileUnreadable(const QString &systemError)
{
    return QStringLiteral("ファイルを読み取れませんでした（") + systemError + QStringLiteral("）。");
}
inline const QString NotRegularFile =
    QStringLiteral("フォルダーや特殊なファイルは問題ファイルとして使えません。");
inline const QString FileTooLarge = QStringLiteral("ファイルが大きすぎます。問題ファイルは64MiBまでです。");
// `encoding` is "Shift-JIS", "UTF-8" or "UTF-16".
inline QString badByte(int line, const QString &encoding)
{
    return num(line) + QStringLiteral("行目に、") + encoding
           + QStringLiteral("の文字として正しくないバイトがあります。");
}
inline QString nulCharacter(int line)
{
    return num(line)
           + QStringLiteral("行目にNUL文字（コード0）があります。テキストファイルではないか、BOMのないUTF-"
                            "16で保存されています。")
           + BoxBreak + QStringLiteral("Shift-JISかUTF-8で保存し直してください。");
}
// In a file with its byte-order mark: no advice about a missing one.
inline QString nulCharacterInText(int line)
{
    return num(line) + QStringLiteral("行目にNUL文字（コード0）があります。");
}
// `from` and `to` are "Shift-JIS" or "UTF-8".
inline QString encodingChanges(int line, const QString &from, const QString &to)
{
    return num(line) + QStringLiteral("行目から文字コードが") + from + QStringLiteral("から") + to
           + QStringLiteral("に変わっています。") + BoxBreak
           + QStringLiteral("ファイル全体を1つの文字コードで保存し直してください。");
}
inline const QString Utf32NotRead =
    QStringLiteral("UTF-32のファイルは読めません。") + BoxBreak
    + QStringLiteral("Shift-JIS、UTF-8、またはBOM付きのUTF-16で保存し直してください。");
inline QString noTab(int line)
{
    return num(line) + QStringLiteral("行目にタブがありません。") + BoxBreak
           + QStringLiteral("問題と答えの間はタブで区切ってください。");
}
inline const QString NoRecords = QStringLiteral("問題が1つもありません。");
inline QString tooManyRecords(int line)
{
    return QStringLiteral("問題が多すぎます。1つのファイルに入れられる問題は32767問までですが、") + num(line)
           + QStringLiteral("行目が32768問目です。");
}
inline QString questionTooLong(int line)
{
    return num(line) + QStringLiteral("行目の問題が長すぎます。問題と答えは、それぞれ4000文字までです。");
}
inline QString answerTooLong(int line)
{
    return num(line) + QStringLiteral("行目の答えが長すぎます。問題と答えは、それぞれ4000文字までです。");
}
inline const QString OutOfMemory = QStringLiteral("メモリが足りないため、ファイルを読み込めませんでした。");

// The command line's output and messages; a shown path is the list's form of it.
inline const QString CommandLineHelp =
    QStringLiteral("Usage: velkaro [options] [FILE | FOLDER]\n"
                   "VELKARO! asks the questions of a question file and judges the answers you type.\n"
                   "Without an argument it lists the question files of its own folder.\n"
                   "\n"
                   "Options:\n"
                   "  -h, --help     Show this help and end.\n"
                   "  -v, --version  Show the version and end.\n"
                   "\n"
                   "Arguments:\n"
                   "  FILE | FOLDER  A question file to drill at once, or a folder whose question\n"
                   "                 files to list instead.\n");
inline const QString CommandLineVersion = QStringLiteral("VELKARO! 1.0.0\n");
inline const QString TryHelp = QStringLiteral("Try \"velkaro --help\" for how to use it.\n");
inline QString unknownOption(const QString &option)
{
    return QStringLiteral("velkaro: Unknown option '") + option + QStringLiteral("'.\n") + TryHelp;
}
inline QString oneTooMany(const QString &shownPath)
{
    return QStringLiteral("velkaro: One file or folder at most; \"") + shownPath
           + QStringLiteral("\" is one too many.\n") + TryHelp;
}
inline QString noSuchPath(const QString &shownPath)
{
    return QStringLiteral("velkaro: There is no file or folder \"") + shownPath + QStringLiteral("\".\n");
}
inline QString pathNotLookedAt(const QString &shownPath, const QString &systemError)
{
    return QStringLiteral("velkaro: \"") + shownPath + QStringLiteral("\" cannot be looked at: ")
           + systemError + QStringLiteral(".\n");
}
inline QString neitherFileNorFolder(const QString &shownPath)
{
    return QStringLiteral("velkaro: \"") + shownPath + QStringLiteral("\" is neither a file nor a folder.\n");
}
inline QString fileCannotBeRead(const QString &shownPath, const QString &systemError)
{
    return QStringLiteral("velkaro: The file \"") + shownPath + QStringLiteral("\" cannot be read: ")
           + systemError + QStringLiteral(".\n");
}
inline QString folderCannotBeRead(const QString &shownPath, const QString &systemError)
{
    return QStringLiteral("velkaro: The folder \"") + shownPath + QStringLiteral("\" cannot be read: ")
           + systemError + QStringLiteral(".\n");
}

} // namespace expected
