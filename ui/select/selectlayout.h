#pragma once

// The geometry of SELECTFILE in twips. The window does not follow its size:
// the controls keep their design rectangles, from the client area's top left.

#include <QRect>
#include <QSize>

struct SelectLayout {
    static constexpr QRect Outer{4050, 2730, 3795, 2040}; // position and outer size, frame included
    static constexpr QRect Label1{120, 120, 3495, 375};
    static constexpr QRect File1{120, 720, 3495, 1110};
    // Kept right of File1 and below it, as Label1 keeps it on its left and above.
    static constexpr int Margin = 120;
    // A title bar taller than the design's would otherwise cut off File1's bottom.
    static constexpr QSize MinClient{File1.x() + File1.width() + Margin, File1.y() + File1.height() + Margin};
};
