#pragma once

// The faces the windows name, found among the installed ones, and read ahead
// of their first drawing.

#include <QFont>
#include <QString>

namespace ui {

// The faces the windows ask for.
inline const QString MinchoFace = QStringLiteral("ＭＳ Ｐ明朝");
inline const QString TimesFace = QStringLiteral("Times New Roman");

// Maps MinchoFace and TimesFace to installed faces of the same kind. Call
// once after the application exists.
void installFontSubstitutions();
QFont namedFont(const QString &family, qreal pointSize);

// Lays out each character `text` holds once, in `font`, on an image: the
// faces of its scripts are then found and their files read, which the first
// drawing of a long field in a script the face lacks would otherwise do on
// the window's thread. Meant for a worker thread; draws nothing on screen.
void prepareFontsFor(const QString &text, const QFont &font);

} // namespace ui
