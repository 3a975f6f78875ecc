#pragma once

// The geometry of MAINFORM's controls in twips: the resize step and Arrange,
// as plain arithmetic so it can be checked without a window.

#include <array>
#include <QRect>
#include <QString>

struct MainLayout {
    enum Control {
        Text1,
        Text2,
        Label1,
        Label2,
        Label3,
        Label4,
        Label5,
        Label6,
        Label7,
        Option1,
        Option2,
        Option3,
        Command2,
        Command3,
        ControlCount
    };

    static constexpr QRect Outer{930, 2235, 10245, 3690}; // position and outer size, frame included
    static constexpr int MinOuterHeight = 2700;
    static constexpr int Label1DesignHeight = 540;

    // What the resize step and Arrange keep between controls.
    static constexpr int TextWidthAllowance = 360;    // outer width less the text boxes' width
    static constexpr int Text1HeightAllowance = 1500; // client height less Text1's: Text2 and the bottom row
    static constexpr int Gap = 50;                    // below Text1 and Text2, and between the row's labels
    static constexpr int ValueDrop = 305;             // Text2's bottom to the top of Label3 and Label4
    static constexpr int RowLeft = 50;                // Label1's left edge
    static constexpr int ButtonGap = 150;             // before each button

    MainLayout(); // design values
    // Fits the text boxes to the window and the bottom row below them, then
    // arranges. Sizes that would go negative are kept at 0.
    void resize(int outerWidth, int clientHeight);
    // Left edges of the bottom row, from Label1's current width.
    void arrange();

    std::array<QRect, ControlCount> rect; // twips, from the client area's top left
};
