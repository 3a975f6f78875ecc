#pragma once

// Characters that hide or rearrange text when a name is shown as it is:
// controls, invisible format characters (the right-to-left override among
// them), line and paragraph separators, lone surrogates; and those that pass
// for a blank or for nothing: every space but U+0020, Unicode's
// default-ignorable code points and the letters fonts draw empty.

#include "drillfile/defaultignorable.h"

#include <QChar>
#include <QList>
#include <QString>

inline bool hidesText(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:
        return true;
    case QChar::Separator_Space:
        return c != U' ';
    default:
        break;
    }
    // Default-ignorable code points, then the letters drawn blank.
    return drillfile::isDefaultIgnorable(c) || c == 0x2800 || c == 0xFFFC;
}

inline bool hasHidingCharacters(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (hidesText(c))
            return true;
    }
    return false;
}
