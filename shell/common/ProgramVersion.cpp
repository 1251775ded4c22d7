#include "shell/common/ProgramVersion.h"

namespace ardo {

QString ProgramVersion() {
    return QStringLiteral(ARDO_VERSION);
}

QString ProgramTitle() {
    return QStringLiteral("Тарволин v") + ProgramVersion();
}

}  // namespace ardo
