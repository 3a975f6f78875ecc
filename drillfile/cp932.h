#pragma once

// Windows' code page 932 as glibc's iconv has it ("CP932"): 0x5C and 0x7E stay
// the backslash and the tilde, the NEC and IBM extensions decode, and it stops
// at the first byte that does not, telling a bad byte from a character cut
// off. One converter, opened with its owner and closed with it.

#include <cstddef>

#include <iconv.h>

namespace drillfile {

class Cp932Converter {
public:
    // What it converts to: glibc's own UCS-4 (wchar_t), which costs one step,
    // or UTF-8.
    enum class Target { Ucs4, Utf8 };

    explicit Cp932Converter(Target target);
    ~Cp932Converter();
    Cp932Converter(const Cp932Converter &) = delete;
    Cp932Converter &operator=(const Cp932Converter &) = delete;

    // errno of opening it; 0 once it is open.
    int openError() const { return m_openError; }

    // Converts from `in` as far as the input or the room at `out` goes and
    // moves both on. 0 when the input is used up; else E2BIG (no room left),
    // EILSEQ (a byte that does not decode) or EINVAL (a character cut off by
    // the end of the input), with `in` at the byte it stopped on.
    int convert(const char *&in, std::size_t &inLeft, char *&out, std::size_t &outLeft);

    // Back to the initial state, for the next input.
    void reset();

private:
    iconv_t m_cd;
    int m_openError = 0;
};

} // namespace drillfile
