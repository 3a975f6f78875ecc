#pragma once

// What SELECTFILE shows of its own: caption, prompt, the texts a screen
// reader reads and why a folder cannot be listed. The odd spellings are the
// program's own and deliberate.

#include <QString>

namespace selectfiletext {

inline const QString Caption = QStringLiteral("SELECT VL FILE");
// %1: the folder listed.
inline const QString Description = QStringLiteral("Lists the question files of the folder %1");

inline const QString Prompt = QStringLiteral("PLEASE SELECT VL FILE.");
inline const QString PromptDescription = QStringLiteral("Click or press F5 to read the folder again");

inline const QString ListName = QStringLiteral("Question files");
inline const QString ListDescription =
    QStringLiteral("Double-click a file or press Enter to start its drill; "
                   "arrow keys move the highlight; Ctrl+O opens a question file of another folder, "
                   "Ctrl+Shift+O lists another folder");
inline const QString ListToolTip =
    QStringLiteral("Ctrl+O: open a question file of another folder\nCtrl+Shift+O: list another folder");

// The desktop's file dialog.
inline const QString OpenFileTitle = QStringLiteral("問題ファイルを開く");
inline const QString OpenFolderTitle = QStringLiteral("問題ファイルのフォルダーを開く");
inline const QString QuestionFilesFilter = QStringLiteral("問題ファイル (*.txt *.TXT)");
inline const QString AllFilesFilter = QStringLiteral("すべてのファイル (*)");

// Shown inside the list: the reason, or that it holds no question file, the
// folder, then how to read it again.
inline const QString FolderProblemName = QStringLiteral("Folder problem");
inline const QString FolderNoPermission = QStringLiteral("フォルダーを読む権限がありません。");
inline const QString FolderNotFound = QStringLiteral("フォルダーが見つかりません。");
inline const QString FolderUnreadable =
    QStringLiteral("フォルダーを読めません（%1）。"); // %1: the system's reason
inline const QString FolderEmptyName = QStringLiteral("No question files");
inline const QString FolderEmpty = QStringLiteral("問題ファイル（*.txt）がありません。");
inline const QString FolderReadAgain = QStringLiteral("上の文字のクリックか F5 で読み直し。");

// The bar inside the list while a chosen file loads; %1 is the file's shown name.
inline const QString LoadProgressName = QStringLiteral("Loading the question file");
// The bar itself tells how far the reading is; the texts change only between the steps.
inline const QString LoadReading = QStringLiteral("Reading %1, %2 bytes"); // %2: the file's size
inline const QString LoadChecking = QStringLiteral("Checking %1");

} // namespace selectfiletext
