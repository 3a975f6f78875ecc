#pragma once

// How a typed answer and a stored one are made comparable.

#include <QString>

// One normalisation applied to both the typed and the stored answer: NFKC,
// case folding, every white space a blank, blanks trimmed and inner runs
// folded, control characters and invisible code points dropped, look-alike
// dashes, tildes and the yen sign with the backslash made one.
QString NormalizeAnswer(const QString &text);
