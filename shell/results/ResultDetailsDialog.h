#pragma once

#include <QDialog>

#include <vector>

#include "assessment/TestQuestions.h"
#include "results/ResultEvent.h"

class QTableWidget;

namespace ardo {

// One result in full: who, which test, when, the score and mark, and for every asked
// question its number in the test and its place on the pupil's page, its text as the page
// showed it (when the test file can be read), the points got out of the most it could give,
// and the answers ticked.
class ResultDetailsDialog : public QDialog {
    Q_OBJECT

public:
    // The columns of the questions' table.
    enum Column { kNumber, kPlace, kQuestion, kPoints, kMaximum, kTicked, kColumnCount };

    // questions: the test's questions by number, empty when its file could not be read.
    ResultDetailsDialog(const ResultEvent& event, const std::vector<TestQuestion>& questions,
                        QWidget* parent = nullptr);

    QTableWidget* Questions() const { return m_questions; }

private:
    QTableWidget* m_questions = nullptr;
};

}  // namespace ardo
