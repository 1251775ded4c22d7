#include "shell/common/TeacherAccess.h"

#include <QFile>

#include "platform/Settings.h"
#include "platform/UnixGroup.h"
#include "shell/common/MessageBox.h"

namespace ardo {

bool TeacherAccess::IsTeacher() const {
    return m_group.empty() || ProcessMembership(m_group) == GroupMembership::Member;
}

QString TeacherAccess::Refusal(const QString& window) const {
    if (m_group.empty()) return {};
    const QString group = QString::fromStdString(m_group);
    switch (ProcessMembership(m_group)) {
        case GroupMembership::Member:
            return {};
        case GroupMembership::NotMember:
            return QStringLiteral(
                       "«%1» открывается только учителю: учётной записи из группы «%2».\n"
                       "Эта учётная запись в группу не входит. Войдите под учётной "
                       "записью учителя.")
                .arg(window, group);
        case GroupMembership::NoSuchGroup:
            break;
    }
    return QStringLiteral(
               "«%1» открывается только учителю: учётной записи из группы «%2», но такой "
               "группы на этом компьютере нет.\nПроверьте [teachers] group в файле %3.")
        .arg(window, group, QFile::decodeName(QByteArray::fromStdString(Settings::SystemFile())));
}

bool TeacherAccess::Admits(const QString& window, QWidget* parent) const {
    const QString refusal = Refusal(window);
    if (refusal.isEmpty()) return true;
    MessageBox::ShowPlain(refusal, parent);
    return false;
}

}  // namespace ardo
