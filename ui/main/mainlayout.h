#pragma once

// The geometry of MAINFORM's controls in twips: the resize step and Arrange,
// as plain arithmetic so it can be checked without a window.

#include <QRect>
#include <QString>
#include <array>

struct MainLayout {
    enum Control {
        Text1, Text2, Label1, Label2, Label3, Label4, Label5, Label6, Label7,
        Option1, Option2, Option3, Command2, Command3, ControlCount
    };

    static constexpr int MinOuterHeight = 2700;
    static constexpr int Label1DesignHeight = 540;

    MainLayout(); // design values
    // Fits the text boxes to the window and the bottom row below them, then
    // arranges. Sizes that would go negative are kept at 0.
    void resize(int outerWidth, int clientHeight);
    // Left edges of the bottom row, from Label1's current width.
    void arrange();

    std::array<QRect, ControlCount> rect; // twips, from the client area's top left
};
