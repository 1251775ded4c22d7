#include "shell/results/EncodedTestLocks.h"

#include <QFile>

#include "documents/TestSource.h"
#include "shell/authoring/TestPassword.h"
#include "shell/common/MessageBox.h"

namespace ardo {

bool EncodedTestLocks::Unlock(const std::string& testFile, QWidget* parent) {
    if (!IsLocked(testFile)) return true;
    TestSource test;
    if (!test.Open(testFile) && !test.IsLocked()) {
        MessageBox::ShowPlain(
            QStringLiteral("Файл теста не открывается, и его пароль проверить нельзя:\n%1")
                .arg(QFile::decodeName(QByteArray::fromStdString(testFile))),
            parent);
        return false;
    }
    if (!TestPassword::AskFor(test, parent)) return false;
    m_unlocked.insert(testFile);
    return true;
}

}  // namespace ardo
