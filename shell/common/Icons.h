#pragma once

#include <QIcon>

namespace ardo {

// The program's icons, drawn here so that they scale and need no image plug-in.
class Icons {
public:
    static QIcon Application();
    static QIcon Printer();
    static QIcon Diskette();
    // A letter A with an up-down arrow: the text size button.
    static QIcon TextSize();
};

}  // namespace ardo
