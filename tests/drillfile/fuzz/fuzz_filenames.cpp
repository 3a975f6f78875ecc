// libFuzzer target: any bytes as a file name. What is shown never holds a
// character that hides or rearranges text, and valid UTF-8 without such
// characters or backslashes is shown exactly as it is, or as code page 932
// reads it when that is valid too (short Shift-JIS often is valid UTF-8).

#include "drillfile/shownname.h"
#include "tests/support/hidingcharacters.h"

#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <iconv.h>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

std::optional<QString> cp932(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    require(cd != reinterpret_cast<iconv_t>(-1), "iconv knows CP932");
    QByteArray out(bytes.size() * 3 + 1, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    char *to = out.data();
    size_t inLeft = size_t(bytes.size()), outLeft = size_t(out.size());
    const bool valid = iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!valid)
        return std::nullopt;
    return QString::fromUtf8(out.constData(), to - out.constData());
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
        const std::optional<QString> shiftJis = cp932(name);
        // A Shift-JIS reading that holds a hiding character or a backslash
        // is shown with them as codes, which the check above covers.
        bool shiftJisPlain = shiftJis.has_value();
        if (shiftJis)
            for (const char32_t c : shiftJis->toUcs4())
                shiftJisPlain = shiftJisPlain && !hidesText(c) && c != U'\\';
        if (plain)
            require(shown == QString::fromUtf8(name) || (shiftJisPlain && shown == *shiftJis)
                        || (shiftJis && !shiftJisPlain),
                    "a plain UTF-8 name is shown unchanged, or as valid Shift-JIS");
    }
    require(shown == drillfile::displayName(name), "the same name is shown the same way");
    return 0;
}
