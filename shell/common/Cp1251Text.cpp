#include "shell/common/Cp1251Text.h"

#include "text/Cp1251.h"

namespace ardo {

QString FromCp1251(std::string_view text) {
    return QString::fromStdString(Cp1251ToUtf8(text));
}

std::string ToCp1251(const QString& text) {
    return Utf8ToCp1251(text.toStdString());
}

}  // namespace ardo
