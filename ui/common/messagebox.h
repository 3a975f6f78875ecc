#pragma once

// The plain message box both windows show.

#include <QString>

class QWidget;

namespace ui {

// A modal box (objectName "messageBox") with the message and one OK button,
// no icon. Carriage returns in the message break its lines.
void showMessage(QWidget *parent, const QString &message);

} // namespace ui
