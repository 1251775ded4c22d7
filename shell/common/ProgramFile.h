#pragma once

#include <QFile>
#include <QString>

#include <string>

#include "platform/ProgramFolders.h"

namespace ardo {

// A path from the file system's bytes.
inline QString FromLocalPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// One of the program's own files by its relative name ("logo/lgb"): an administrator's
// replacement when there is one, else the program's own.
inline QString ProgramFile(const char* relative) {
    return FromLocalPath(ProgramFolders::OfThisProgram().ProgramFile(relative));
}

}  // namespace ardo
