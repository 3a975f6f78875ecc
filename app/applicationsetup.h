#pragma once

// What a program showing VELKARO!'s windows sets on its QApplication once it
// exists: the program's name, desktop entry and icon, the font substitutions
// the windows' faces resolve through, and that closing the last window does
// not end it (the window manager tells when no window is left). The program,
// the picture tool and the window benchmark share it, so they show the same.
void setUpApplication();
