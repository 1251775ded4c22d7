#pragma once

#include <QString>

namespace ardo {

// Why a file could not be written, in Russian, found out from the file system itself: Qt's
// and the system's own texts come in English on most machines.
class FileProblem {
public:
    static QString Of(const QString& path);
};

}  // namespace ardo
