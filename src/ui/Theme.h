#pragma once

#include <QPalette>

class QApplication;

namespace tavlen {

// The application's look: the Fusion style with our own dark and light palettes.
class Theme {
public:
    static QPalette darkPalette();
    static QPalette lightPalette();
    static void applyDark(QApplication& app);
};

}  // namespace tavlen
