/*
 * Shows a message in a modal box and returns once it is closed.
 */
#include "ui/common/messagebox.h"

#include "ui/common/uicommontexts.h"

#include <QMessageBox>

namespace ui {

void showMessage(QWidget *parent, const QString &message)
{
    QString text = message;
    // Pairs go first, or "a\r\nb" would get two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(13), QChar(10));

    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setIcon(QMessageBox::NoIcon);
    // Markup in a message, say from a file name, stays literal.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(uitext::ProgramName);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setAccessibleName(uitext::MessageBoxName);
    box.setAccessibleDescription(text);
    box.exec();
}

} // namespace ui
