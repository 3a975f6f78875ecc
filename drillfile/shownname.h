#pragma once

// How a file or folder name is shown. Names are the file system's bytes,
// valid in no particular encoding; they are listed and opened as these bytes
// and turned into text only to be shown.

#include <QByteArray>
#include <QString>

namespace drillfile {

// The text a name is shown as. Valid UTF-8 is taken as it is unless code
// page 932 reads it too, as more plausible text (plausibility.h); otherwise
// the name is read as code page 932 when all of it decodes so (archives made
// on Windows keep Shift-JIS names); otherwise as UTF-8 with each byte that does
// not decode written as \xHH. Line breaks and Tab are written as \n, \r and
// \t; other control and format characters (bidirectional overrides among
// them), every default-ignorable code point, every space but U+0020 and the
// letters drawn blank (the Hangul fillers, the braille blank, U+FFFC) as
// \uXXXX; and a backslash as \\. So nothing in a name can hide or rearrange
// the rest of it, and no two names look alike.
QString displayName(const QByteArray &name);

} // namespace drillfile
