#pragma once

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assessment/TestQuestions.h"
#include "results/ResultAnalysis.h"
#include "results/ResultEvent.h"
#include "results/ResultsSource.h"
#include "shell/results/ReportPainter.h"

class QPrinter;
class QWidget;

namespace ardo {

// The summary of the results the window shows as a report a teacher hands on: what was
// chosen, then for each test its figures, its charts, the class list with each pupil's
// points and mark, and its item analysis. Printed or saved as PDF.
class SummaryReport {
public:
    struct Content {
        QString source;      // where the results come from (SourceWords)
        QString nameFilter;  // the part of the name asked for, empty for any
        QString fromDay;     // the dates as shown, empty for any
        QString toDay;
        // The finished results shown, which outlive the report, or which held keeps.
        std::vector<const ResultEvent*> shown;
        std::shared_ptr<const std::vector<ResultEvent>> held;
        // The number of answers of each question, by test file and question number.
        std::map<std::string, std::map<int, int>> answerCounts;
        std::map<std::string, std::vector<TestQuestion>> questions;  // by test file
        std::set<std::string> lockedTests;  // encoded tests whose password was not given
    };

    explicit SummaryReport(Content content) : m_content(std::move(content)) {}

    // The source in a teacher's words, with nothing of how the program reaches it: a
    // results server is "сервер результатов", never its host, user or password.
    static QString SourceWords(const ResultsSource& source);

    // Paints the report on the printer's pages and says where each block went; no pages
    // when the printer could not be painted on.
    ReportPainter::Layout Print(QPrinter& printer) const;
    // The report as an A4 landscape PDF; layout, when given, gets where each block went.
    bool WritePdf(const QString& path, ReportPainter::Layout* layout = nullptr) const;

    // The summary page of the window as a picture.
    static bool WritePng(QWidget* summaryPage, const QString& path);

private:
    void PrintChoice(ReportPainter& report) const;
    void PrintTest(ReportPainter& report, const TestAnalysis& test,
                   const std::vector<const ResultEvent*>& results) const;
    void PrintClassList(ReportPainter& report, std::vector<const ResultEvent*> results) const;
    void PrintAnalysis(ReportPainter& report, const TestAnalysis& test) const;

    Content m_content;
};

}  // namespace ardo
