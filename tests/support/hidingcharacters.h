#pragma once

// Characters that hide or rearrange text when a name is shown as it is:
// controls, invisible format characters (the right-to-left override among
// them), line and paragraph separators, lone surrogates; and those that pass
// for a blank or for nothing: every space but U+0020, Unicode's
// default-ignorable code points and the letters fonts draw empty.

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
    // Default_Ignorable_Code_Point as Unicode 15 lists it, then the blank-looking letters.
    const bool ignorable =
        c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160)
        || (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164
        || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8)
        || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
    return ignorable || c == 0x2800 || c == 0xFFFC;
}

inline bool hasHidingCharacters(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (hidesText(c))
            return true;
    }
    return false;
}
