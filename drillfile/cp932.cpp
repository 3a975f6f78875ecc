/*
 * Wraps one iconv descriptor that decodes code page 932; after a failed open, convert returns
 * EBADF and reset does nothing.
 */
#include "drillfile/cp932.h"

#include <cerrno>

namespace drillfile {

namespace {

// iconv_open signals failure with this value, not with null.
const iconv_t NotOpen = reinterpret_cast<iconv_t>(-1);

} // namespace

Cp932Converter::Cp932Converter(Target target)
    : m_cd(iconv_open(target == Target::Ucs4 ? "WCHAR_T" : "UTF-8", "CP932"))
{
    static_assert(sizeof(wchar_t) == 4, "glibc's WCHAR_T is UCS-4");
    if (m_cd == NotOpen)
        m_openError = errno;
}

Cp932Converter::~Cp932Converter()
{
    if (m_cd != NotOpen)
        iconv_close(m_cd);
}

int Cp932Converter::convert(const char *&in, std::size_t &inLeft, char *&out, std::size_t &outLeft)
{
    if (m_cd == NotOpen)
        return EBADF;
    // iconv takes the input as char ** and only reads it.
    char *from = const_cast<char *>(in);
    const std::size_t result = iconv(m_cd, &from, &inLeft, &out, &outLeft);
    // Any other result counts inexact conversions and means success, when errno may be stale.
    const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
    in = from;
    return error;
}

void Cp932Converter::reset()
{
    // Null buffers make iconv return to its initial state instead of converting.
    if (m_cd != NotOpen)
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
}

} // namespace drillfile
