// libFuzzer target: any bytes as a file name. What is shown never holds a
// character that hides or rearranges text, and valid UTF-8 without such
// characters or backslashes is shown exactly as it is.

#include "drillfile/filenames.h"
#include "tests/support/hidingcharacters.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray name(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = drillfile::displayName(name);
    bool plain = QByteArrayView(name).isValidUtf8();
    for (const char32_t c : shown.toUcs4())
        require(!hidesText(c), "a hiding character is shown as it is");
    if (plain) {
        for (const char32_t c : QString::fromUtf8(name).toUcs4())
            plain = plain && !hidesText(c) && c != U'\\';
        if (plain)
            require(shown == QString::fromUtf8(name), "a plain UTF-8 name is shown unchanged");
    }
    require(shown == drillfile::displayName(name), "the same name is shown the same way");
    return 0;
}
