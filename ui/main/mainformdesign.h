#pragma once

// What the drill window's construction and its running share of its design:
// how a control is described to a screen reader, the fields' face, and the
// modes of the option buttons.

#include "engine/drillstate.h"
#include "ui/common/fonts.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace mainformdesign {

inline void describe(QWidget *widget, const QString &name, const QString &description)
{
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
}

// The message area's and the answer box's.
inline QFont fieldFont()
{
    return ui::namedFont(ui::MinchoFace, 13.5);
}

// The modes the option buttons select, in the buttons' order, and the button
// selected in a window just created.
inline constexpr DrillMode OptionModes[] = {DrillMode::Normal, DrillMode::TryAgain, DrillMode::SpeedyCheck};
inline constexpr int DesignOption = 0;

} // namespace mainformdesign
