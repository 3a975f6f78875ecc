/*
 * Computes plain rectangles and moves no widget itself. The constructor fills in the design
 * values, and resize() then stacks the controls downwards from Text1 before calling arrange(),
 * which chains the bottom row from left to right. Both overwrite the shared rect array in place,
 * so heights and widths they don't set carry over from earlier calls.
 */
#include "ui/main/mainlayout.h"

#include <algorithm>

MainLayout::MainLayout()
{
    rect[Text1] = QRect(120, 120, 9255, 1935);
    rect[Text2] = QRect(120, 2160, 9255, 495);
    rect[Label1] = QRect(240, 2880, 855, Label1DesignHeight);
    rect[Label6] = QRect(1200, 2880, 2415, 255);
    rect[Label7] = QRect(1200, 3120, 2415, 375);
    rect[Label2] = QRect(3600, 2880, 1335, 255);
    rect[Label3] = QRect(3600, 3120, 1335, 375);
    rect[Label5] = QRect(4680, 2880, 1335, 255);
    rect[Label4] = QRect(4680, 3120, 1335, 375);
    rect[Option1] = QRect(6000, 2880, 1575, 285);
    rect[Option2] = QRect(6000, 3120, 1575, 285);
    rect[Option3] = QRect(6000, 3360, 1575, 300);
    rect[Command2] = QRect(7800, 2880, 735, 615);
    rect[Command3] = QRect(8640, 2880, 735, 615);
}

namespace {
int bottom(const QRect &r)
{
    return r.y() + r.height();
} // QRect::bottom() is one less
int right(const QRect &r)
{
    return r.x() + r.width();
}
} // namespace

void MainLayout::resize(int outerWidth, int clientHeight)
{
    // Each step reads what the steps before it set, so the order matters.
    rect[Text1].setWidth(std::max(0, outerWidth - TextWidthAllowance));
    // A client height of 3435 gives 1935; below 1500 the height stays 0 and Text2 moves up to 170.
    rect[Text1].setHeight(std::max(0, clientHeight - Text1HeightAllowance));
    // moveTop keeps the height, where setTop would stretch the rectangle and shift everything
    // measured from its bottom.
    rect[Text2].moveTop(bottom(rect[Text1]) + Gap);
    rect[Text2].setWidth(std::max(0, outerWidth - TextWidthAllowance));

    const int b = bottom(rect[Text2]);
    rect[Label1].moveTop(b + Gap);
    rect[Label2].moveTop(b + Gap);
    rect[Label6].moveTop(b + Gap);
    rect[Label7].moveTop(bottom(rect[Label6]) + Gap);
    rect[Label3].moveTop(b + ValueDrop);
    rect[Label5].moveTop(b + Gap);
    rect[Label4].moveTop(b + ValueDrop);
    rect[Option1].moveTop(b);
    rect[Option2].moveTop(bottom(rect[Option1]));
    rect[Option3].moveTop(bottom(rect[Option2]));
    rect[Command2].moveTop(b + Gap);
    rect[Command3].moveTop(b + Gap);

    arrange();
}

void MainLayout::arrange()
{
    // The value labels follow their headings, not each other.
    rect[Label1].moveLeft(RowLeft);
    // Each left edge builds on a right edge set above it. With Label1 855 wide, its right is 905,
    // Label6 starts at 955 and Label2 at 3420.
    rect[Label6].moveLeft(right(rect[Label1]) + Gap);
    rect[Label7].moveLeft(right(rect[Label1]) + Gap);
    rect[Label2].moveLeft(right(rect[Label6]) + Gap);
    rect[Label3].moveLeft(right(rect[Label6]) + Gap);
    rect[Label4].moveLeft(right(rect[Label2]) + Gap);
    rect[Label5].moveLeft(right(rect[Label2]) + Gap);
    const int optionsLeft = right(rect[Label4]) + Gap;
    rect[Option1].moveLeft(optionsLeft);
    rect[Option2].moveLeft(optionsLeft);
    rect[Option3].moveLeft(optionsLeft);
    // Measured from Option1 alone, so a wider Option2 or Option3 would not push the buttons along.
    rect[Command2].moveLeft(right(rect[Option1]) + ButtonGap);
    rect[Command3].moveLeft(right(rect[Command2]) + ButtonGap);
}
