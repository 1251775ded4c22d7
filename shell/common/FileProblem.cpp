#include "shell/common/FileProblem.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "platform/ErrorText.h"

namespace ardo {

QString FileProblem::Of(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (file.isDir()) return QStringLiteral("это папка");
    if (!QFileInfo(folder).isDir()) return QStringLiteral("нет папки %1").arg(folder);
    const auto denied = [](const QString& name) {
        return ::access(QFile::encodeName(name).constData(), W_OK) != 0;
    };
    if (file.exists() && denied(path)) {
        return QStringLiteral("файл не перезаписать: %1")
            .arg(QString::fromStdString(ErrorText(errno)));
    }
    if (denied(folder)) {
        return QStringLiteral("в папку %1 не записать: %2")
            .arg(folder, QString::fromStdString(ErrorText(errno)));
    }
    return QStringLiteral("запись прервалась (нет места на диске?)");
}

}  // namespace ardo
