#pragma once

// A question file's bytes decoded the plain way, to hold the loader's
// decoders against: iconv alone, the whole text in one call, where the
// loader works in pieces and in place.

#include "drillfile/questionfile.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cerrno>
#include <optional>

#include <iconv.h>

// bytes converted from one encoding to another by iconv names, in one call;
// nothing when they do not convert.
inline std::optional<QByteArray> convertedInOne(const QByteArray &bytes, const char *from, const char *to)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // No encoding here takes more than four bytes for a byte of another.
    QByteArray out(4 * bytes.size() + 4, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const bool converted = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!converted)
        return std::nullopt;
    out.truncate(outPtr - out.constData());
    return out;
}

// bytes (without a byte-order mark) decoded from the encoding iconv names.
inline std::optional<QString> decodedInOne(const QByteArray &bytes, const char *encoding)
{
    const std::optional<QByteArray> utf16 = convertedInOne(bytes, encoding, "UTF-16LE");
    if (!utf16)
        return std::nullopt;
    QString text(utf16->size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(utf16->constData() + 2 * i));
    return text;
}

// The text of a whole question file read as encoding: UTF-16 in the order
// its mark names, UTF-8 less the one mark it may start with.
inline std::optional<QString> questionFileInOne(const QByteArray &bytes, drillfile::Encoding encoding)
{
    switch (encoding) {
    case drillfile::Encoding::Utf16:
        if (bytes.startsWith("\xff\xfe"))
            return decodedInOne(bytes.mid(2), "UTF-16LE");
        if (bytes.startsWith("\xfe\xff"))
            return decodedInOne(bytes.mid(2), "UTF-16BE");
        return std::nullopt;
    case drillfile::Encoding::Utf8:
        return decodedInOne(bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes, "UTF-8");
    case drillfile::Encoding::ShiftJis:
        break;
    }
    return decodedInOne(bytes, "CP932");
}
