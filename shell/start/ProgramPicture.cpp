#include "shell/start/ProgramPicture.h"

#include <QFile>
#include <QImageReader>

#include "shell/common/ProgramFile.h"

namespace ardo {

QPixmap ProgramPicture(const char* relative) {
    QFile file(ProgramFile(relative));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&file);
    if (file.peek(2) == "BM") {
        reader.setFormat("bmp");
        reader.setAutoDetectImageFormat(false);
    }
    return QPixmap::fromImageReader(&reader);
}

}  // namespace ardo
