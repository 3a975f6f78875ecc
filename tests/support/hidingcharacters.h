#pragma once

// Characters that hide or rearrange text when a name is shown as it is:
// controls, invisible format characters (the right-to-left override among
// them), line and paragraph separators, lone surrogates.

#include <QChar>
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
    default:
        return false;
    }
}

inline bool hasHidingCharacters(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (hidesText(c))
            return true;
    }
    return false;
}
