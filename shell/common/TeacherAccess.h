#pragma once

#include <QString>

#include <string>

class QWidget;

namespace ardo {

// Who opens the teacher's windows (the results, the encryption tool, the question list,
// the editor): the members of the Unix group that the settings' [teachers] group names,
// or everybody when it names none. A pupil's account that asks for one is told why it
// stays shut.
class TeacherAccess {
public:
    // group: the group's name; empty lets everybody in.
    explicit TeacherAccess(std::string group = {}) : m_group(std::move(group)) {}

    const std::string& Group() const { return m_group; }
    // Whether this account may open the teacher's windows.
    bool IsTeacher() const;
    // Whether the window may open; when not, a message names the window and why.
    bool Admits(const QString& window, QWidget* parent = nullptr) const;
    // The message of a refusal, empty for a teacher.
    QString Refusal(const QString& window) const;

private:
    std::string m_group;
};

}  // namespace ardo
