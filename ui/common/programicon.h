#pragma once

// The program icon, drawn rather than read from a file.

#include <QIcon>
#include <QPixmap>

namespace ui {

// The program icon, drawn at the given size in pixels.
QIcon programIcon();
QPixmap programIconPixmap(int size);

} // namespace ui
