#pragma once

// Typing and double-clicking as a user does it.

#include <QAbstractItemView>
#include <QString>
#include <QTest>
#include <QWidget>

// ASCII by its key; anything else (Japanese, full-width forms) one character
// at a time as the text of a key event, since QTest::keyClicks takes Latin-1
// only.
inline void typeInto(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// What a platform delivers for a double-click: press, release, double-click,
// release. QTest::mouseDClick alone sends only the third.
inline void doubleClickAt(QWidget *widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

inline void doubleClickEntry(QAbstractItemView *list, const QModelIndex &entry)
{
    list->scrollTo(entry);
    doubleClickAt(list->viewport(), list->visualRect(entry).center());
}
