#pragma once

// Reading a question file's bytes in one encoding, for decoding.cpp to
// choose between: where UTF-8 goes wrong and how badly, Shift-JIS (code page
// 932), UTF-8, ASCII and UTF-16 decoded into a Target or refused at a line,
// and how plausible the UTF-8 and the code page 932 readings are
// (plausibility.h). Used inside drillfile only.

#include "drillfile/decoding.h"

namespace drillfile {

// 1-based line of the unit at offset; CR LF, CR and LF each end a line. The
// same for bytes and for UTF-16 units, which keep CR and LF where they were.
template <typename Unit>
int lineAt(const Unit *units, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (units[i] == '\n') {
            ++line;
        } else if (units[i] == '\r') {
            ++line;
            if (i + 1 < offset && units[i + 1] == '\n')
                ++i;
        }
    }
    return line;
}

// How many bytes below 0x80 the bytes start with.
qsizetype asciiPrefix(const uchar *p, qsizetype n);

// Length of the well-formed UTF-8 sequence that starts at i (no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0.
int utf8SequenceAt(const uchar *p, qsizetype n, qsizetype i);

// Bytes of a character that a bad byte cut short, or 1: its lead byte and
// the continuation bytes that follow it.
int strayLength(const uchar *p, qsizetype n, qsizetype i);

// Offset of the first byte that does not start a well-formed UTF-8 sequence, or -1.
qsizetype firstBadUtf8(const uchar *p, qsizetype n, qsizetype from);

// Whether bytes that are not well-formed UTF-8 hold few enough bad bytes to
// be UTF-8 with damage: at most one stray byte for every four well-formed
// multi-byte characters. Shift-JIS forms a well-formed UTF-8 character only
// now and then (half-width katakana pairs, a level-2 kanji before a lead
// byte), and most of its lead bytes (0x81-0x9F) fit none, so it fails this
// within its first lines, while a burst of strays in a line or two of UTF-8
// is weighed against all the characters around it.
bool fewStrayBytes(const uchar *p, qsizetype from, qsizetype to);

// Code page 932, refused at the line of its first byte that does not decode.
Decoded decodeCp932(const char *data, qsizetype size, Target &target);

// Bytes already checked to be well-formed UTF-8, after the byte-order mark
// where there is one: a second mark is text and is kept.
Decoded decodeUtf8(const char *data, qsizetype size, Target &target);

// Code page 932 and UTF-8 agree on every ASCII byte, 0x5C and 0x7E included.
Decoded decodeAscii(const char *data, qsizetype size, Target &target);

// Offset of the first byte from which code page 932 does not decode, or -1.
qsizetype firstBadCp932(const char *data, qsizetype size);

// The UTF-8 reading, each stray (a character cut short counting as one) as U+FFFD.
qint64 utf8Plausibility(const char *data, qsizetype size);

// The code page 932 reading, each byte that does not decode as U+FFFD.
qint64 cp932Plausibility(const char *data, qsizetype size);

// Offset of the last byte that starts no well-formed UTF-8 sequence, or -1.
qsizetype lastBadUtf8(const uchar *p, qsizetype n, qsizetype from);

// A refusal of the bytes as the encoding, at the line (0 for none).
Decoded refusedDecoding(Encoding encoding, Problem problem, int line);

// UTF-16 after its byte-order mark: whole units, surrogates in pairs.
Decoded decodeUtf16(const uchar *p, qsizetype n, bool bigEndian, Target &target);

} // namespace drillfile
