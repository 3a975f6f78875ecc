#pragma once

// The state side of the menu commands that open boxes: what the pause-length
// box offers and what its answer leads to, and the about box. The window only
// shows the texts. Line breaks in these messages are carriage returns.

#include "engine/drillstate.h"

#include <optional>
#include <QString>

namespace menu {

QString waitSecPrompt();
QString waitSecTitle();
QString waitSecDefault(const DrillState &state);

// A number is an optional sign, digits with an optional decimal part, and
// blanks around them; full-width forms count as their half-width ones.
std::optional<double> readNumber(const QString &typed);

// Applies the typed text to WaitSec and returns the message to show.
QString changeWaitSec(DrillState &state, const QString &typed);

QString aboutText();

} // namespace menu
