#pragma once

// Texts both windows share. The odd spellings are the program's own and
// deliberate.

#include <QString>

namespace uitext {

// The program's name: the application name and the title of its message boxes.
inline const QString ProgramName = QStringLiteral("VELKARO!");
inline const QString MessageBoxName = QStringLiteral("Message");

} // namespace uitext
