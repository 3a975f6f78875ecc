#pragma once

// SELECTFILE reads its folder off the window's thread and waits a little for
// it: an ordinary folder is listed as the window is made, but on a machine
// under load the names may come an event later. What reads the list waits
// for them first.

#include "ui/select/selectfile.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

// False when the window of `inWindow` is still reading its folder after `ms`.
inline bool waitForListing(const QWidget *inWindow, int ms = 10000)
{
    const QPointer<const SelectFile> select =
        qobject_cast<const SelectFile *>(inWindow ? inWindow->window() : nullptr);
    return !select || QTest::qWaitFor([&select] { return !select || !select->listingFolder(); }, ms);
}
