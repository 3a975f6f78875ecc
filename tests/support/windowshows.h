#pragma once

// Counts the displays of each of the program's windows while it exists,
// through a filter on the whole application.

#include "ui/main/mainform.h"
#include "ui/select/selectfile.h"

#include <QApplication>
#include <QEvent>

class WindowShows final : public QObject {
public:
    WindowShows() { qApp->installEventFilter(this); }
    ~WindowShows() override { qApp->removeEventFilter(this); }
    WindowShows(const WindowShows &) = delete;
    WindowShows &operator=(const WindowShows &) = delete;

    int mainForm = 0;
    int selectFile = 0;
    // Whether a SELECTFILE was still displayed when MAINFORM last showed.
    bool selectFileShownAtMainFormShow = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (qobject_cast<MainForm *>(watched)) {
            ++mainForm;
            selectFileShownAtMainFormShow = selectFileShown();
        } else if (qobject_cast<SelectFile *>(watched)) {
            ++selectFile;
        }
        return false;
    }

private:
    static bool selectFileShown()
    {
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<const SelectFile *>(window) && window->isVisible())
                return true;
        return false;
    }
};
