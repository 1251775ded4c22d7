#pragma once

#include <QPixmap>

namespace ardo {

// One of the program's pictures by its relative name ("logo/sub", as ProgramFile finds
// it), or a null pixmap when there is none that Qt reads. The files have no extension,
// which would have Qt load every image plugin to ask it about the file: a Windows bitmap,
// the form the program ships them in, is read as one at once, and a file of any other form
// is still found out from its content.
QPixmap ProgramPicture(const char* relative);

}  // namespace ardo
