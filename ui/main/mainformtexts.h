#pragma once

// What MAINFORM shows of its own: caption, labels, buttons, menus and the
// texts a screen reader reads. The odd spellings are the program's own and
// deliberate.

#include <QString>

namespace mainformtext {

inline const QString Caption = QStringLiteral("QUIZ.......");
inline const QString Description = QStringLiteral("Question and answer drill");

// Menus: captions, and what a screen reader says of them.
inline const QString MenuBarName = QStringLiteral("Menu bar");
inline const QString MenuBarDescription = QStringLiteral("The menus ファイル and 設定");
inline const QString FileMenu = QStringLiteral("ファイル");
inline const QString FileMenuName = QStringLiteral("ファイル (File)");
inline const QString FileMenuDescription =
    QStringLiteral("開く: choose another question file; 終了: end the program");
inline const QString OpenCommand = QStringLiteral("開く");
inline const QString EndCommand = QStringLiteral("終了");
inline const QString ConfigMenu = QStringLiteral("設定");
inline const QString ConfigMenuName = QStringLiteral("設定 (Settings)");
inline const QString ConfigMenuDescription =
    QStringLiteral("次画面への切替速度: seconds of pause before the next screen; "
                   "著作権: the program's version");
inline const QString ChangeSecCommand = QStringLiteral("次画面への切替速度");
inline const QString CopyrightCommand = QStringLiteral("著作権");

inline const QString Text1Name = QStringLiteral("Message");
inline const QString Text1Description = QStringLiteral("The question, and the verdict on your answer");
inline const QString Text2Name = QStringLiteral("Answer");
inline const QString Text2Description = QStringLiteral("Type your answer and press Enter");

// The headings read as they are written; the value labels are read as their
// name, a blank and their caption.
inline const QString ProgressHeading = QStringLiteral("DONE / TOTAL / PERCENT");
inline const QString ProgressHeadingDescription = QStringLiteral("Heading of the progress below it");
inline const QString ScoreHeading = QStringLiteral("SCORE");
inline const QString ScoreHeadingDescription = QStringLiteral("Heading of the score below it");
inline const QString TimeHeading = QStringLiteral("TIME PAST");
inline const QString TimeHeadingDescription = QStringLiteral("Heading of the elapsed seconds below it");
inline const QString CounterName = QStringLiteral("Question counter");
inline const QString CounterDescription = QStringLiteral("How many questions have been asked");
inline const QString ProgressName = QStringLiteral("Progress");
inline const QString ProgressDescription =
    QStringLiteral("Questions done in this pass, questions in the file, percent done");
inline const QString ScoreName = QStringLiteral("Score");
inline const QString ScoreDescription = QStringLiteral("Points of this drill");
inline const QString TimeName = QStringLiteral("Time past");
inline const QString TimeDescription = QStringLiteral("Seconds since the first answer of the pass");

// The option buttons are read as their caption and this.
inline const QString ModeSuffix = QStringLiteral(" mode");
inline const QString NormalOption = QStringLiteral("NORMAL");
inline const QString NormalDescription = QStringLiteral("A wrong answer shows the correct one");
inline const QString MemorizeOption = QStringLiteral("MEMORIZE");
inline const QString MemorizeDescription = QStringLiteral("A wrong answer asks the question again");
inline const QString SpeedyOption = QStringLiteral("SPEEDY");
inline const QString SpeedyDescription =
    QStringLiteral("Self-check: Enter shows the answer, F3 brings the question back");

inline const QString ExitButton = QStringLiteral("終了");
inline const QString ExitButtonName = QStringLiteral("終了 (Exit)");
inline const QString ExitButtonDescription = QStringLiteral("End the program");
inline const QString OkButton = QStringLiteral("OK");
inline const QString OkButtonDescription = QStringLiteral("Judge the answer in the answer box");

// The buttons of the pause-length box.
inline const QString DialogOk = QStringLiteral("OK");
inline const QString DialogCancel = QStringLiteral("キャンセル");

} // namespace mainformtext
