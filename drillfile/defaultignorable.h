#pragma once

// Unicode's default-ignorable code points (Default_Ignorable_Code_Point in
// DerivedCoreProperties.txt, Unicode 15), assigned or not: zero-width
// characters and joiners, the soft hyphen, bidirectional controls, the Hangul
// fillers, variation selectors, the byte-order mark, tags. A font draws
// nothing for them and no one types them.

namespace drillfile {

struct CodePointRange {
    char32_t first, last;
};

inline constexpr CodePointRange DefaultIgnorable[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

constexpr bool isDefaultIgnorable(char32_t c)
{
    for (const CodePointRange &range : DefaultIgnorable)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

} // namespace drillfile
