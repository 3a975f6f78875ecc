#pragma once

// How much a decoded text looks like something a person wrote, to choose
// between two readings of the same bytes (UTF-8 and code page 932). Short
// Shift-JIS text, half-width katakana above all, is often well-formed UTF-8
// too, and UTF-8 Japanese is often valid code page 932: only what the
// characters are tells the readings apart.
//
// Kana, common kanji, full-width forms, ASCII words with accented letters in
// them and words of Greek, Cyrillic or Hangul count for a reading; isolated
// Latin-Extended, Arabic or Hebrew letters, combining marks that
// follow no letter, rare kanji, control and private-use characters, kanji or
// half-width katakana inside ASCII words or against kanji, and bad bytes
// (U+FFFD) count against it.

#include <QStringView>

namespace drillfile {

class Plausibility {
public:
    void add(char32_t c);
    void add(QStringView text);
    // The score so far; runs not yet ended by another character are counted
    // as if the text ended here.
    qint64 score() const;

    static qint64 of(QStringView text)
    {
        Plausibility p;
        p.add(text);
        return p.score();
    }

private:
    enum class Group { None, Latin, GreekCyrillic, RightToLeft, Hangul, HalfWidthKana };
    enum class Neighbour { Other, Boundary, AsciiLetter, Cjk }; // Boundary: Tab, a line end, either end

    qint64 runScore() const;
    void endRun(Neighbour next);

    qint64 m_score = 0;
    Group m_group = Group::None;
    Neighbour m_before = Neighbour::Boundary; // what stands before the current run
    Neighbour m_last = Neighbour::Boundary;   // the class of the last character
    qsizetype m_length = 0;                   // characters of the current run
    qsizetype m_nonAscii = 0;                 // non-ASCII letters of a Latin run
    qsizetype m_marks = 0;                    // combining marks of a Latin run that follow no letter
    bool m_asciiLetter = false;               // a Latin run holds an ASCII letter
    bool m_wedged = false;                    // the last character is CJK after an ASCII letter
    int m_wedgedScore = 0;                    // what it counted
};

} // namespace drillfile
