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
    const auto keep = [this, &testFile](std::string_view password) {
        m_openers[testFile] = std::make_unique<SealedQuestions>(std::string(password));
    };
    if (!TestPassword::AskFor(test, parent, keep)) return false;
    m_unlocked.insert(testFile);
    return true;
}

bool EncodedTestLocks::CanOpen(const ResultEvent& event) const {
    return event.testEncoded && event.questions.empty() && m_openers.count(event.testFile) != 0;
}

bool EncodedTestLocks::CanOpen(const ResultsReader::Row& row) const {
    return row.testEncoded && row.questions.empty() && m_openers.contains(row.testFile);
}

void EncodedTestLocks::OpenAnswers(ResultEvent& event) const {
    if (CanOpen(event)) m_openers.find(event.testFile)->second->Open(event);
}

void EncodedTestLocks::OpenAnswers(std::vector<ResultEvent>& events) const {
    for (ResultEvent& event : events) OpenAnswers(event);
}

}  // namespace ardo
