#pragma once

#include <QImage>
#include <QString>

#include <set>
#include <string>
#include <vector>

#include "results/ResultAnalysis.h"

class QPrinter;
class QWidget;

namespace ardo {

// The summary of the results the window shows, as a document to print or to save as PDF:
// what was chosen, the summary with its charts and the item analysis of each test.
class SummaryReport {
public:
    struct Content {
        QString source;      // where the results come from, in the teacher's words
        QString nameFilter;  // the part of the name asked for, empty for any
        QString fromDay;     // the dates as shown, empty for any
        QString toDay;
        QString summaryHtml;  // the summary as the window shows it
        QImage percentChart;
        QImage marksChart;
        std::vector<TestAnalysis> tests;
        std::set<std::string> lockedTests;  // encoded tests whose password was not given
    };

    explicit SummaryReport(Content content) : m_content(std::move(content)) {}

    QString Html() const;
    void Print(QPrinter& printer) const;
    bool WritePdf(const QString& path) const;

    // The summary page of the window as a picture.
    static bool WritePng(QWidget* summaryPage, const QString& path);

private:
    Content m_content;
};

}  // namespace ardo
