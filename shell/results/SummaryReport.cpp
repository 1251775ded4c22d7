#include "shell/results/SummaryReport.h"

#include <QFile>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>

#include "shell/results/AnalysisText.h"

namespace ardo {

namespace {

QString Escaped(const std::string& utf8) {
    return QString::fromStdString(utf8).toHtmlEscaped();
}

QString DayOrAny(const QString& day) {
    return day.isEmpty() ? QStringLiteral("любые") : day;
}

}  // namespace

QString SummaryReport::Html() const {
    const Content& c = m_content;
    QString html = QStringLiteral("<h2>Сводка результатов</h2><p>Источник: %1<br>")
                       .arg(c.source.toHtmlEscaped());
    if (c.nameFilter.trimmed().size() > 0) {
        html += QStringLiteral("Имя содержит: %1<br>").arg(c.nameFilter.toHtmlEscaped());
    }
    html += QStringLiteral("Даты: %1 — %2</p>").arg(DayOrAny(c.fromDay), DayOrAny(c.toDay));
    html += QStringLiteral("<p>") + c.summaryHtml + QStringLiteral("</p>");
    html += QStringLiteral(
        "<table><tr><td><img src=\"chart:percent\" width=\"300\"></td>"
        "<td><img src=\"chart:marks\" width=\"300\"></td></tr></table>");
    for (const TestAnalysis& test : c.tests) {
        html += QStringLiteral("<h3>Анализ вопросов: %1</h3>").arg(Escaped(test.testTitle));
        if (c.lockedTests.count(test.testFile) != 0) {
            html += QStringLiteral("<p>Тест зашифрован: анализ вопросов — после его пароля.</p>");
            continue;
        }
        html += QStringLiteral(
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Вопрос</th>"
            "<th>Задан</th><th>Верно</th><th>Лёгкость</th><th>Индекс различения</th>"
            "<th>Различение 27 %</th><th>Доли ответов</th><th>Замечание</th></tr>");
        for (const QuestionAnalysis& question : test.questions) {
            const QStringList remarks = AnalysisText::Remarks(question);
            html +=
                QStringLiteral(
                    "<tr%1><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td>"
                    "<td>%7</td><td>%8</td><td>%9</td></tr>")
                    .arg(remarks.isEmpty() ? QString() : QStringLiteral(" bgcolor=\"#fff0c0\""))
                    .arg(question.number)
                    .arg(question.asked)
                    .arg(AnalysisText::Share(question.difficulty),
                         AnalysisText::Figure(question.statistics.facility),
                         AnalysisText::Figure(question.statistics.discriminationIndex),
                         AnalysisText::Discrimination(question.discrimination),
                         AnalysisText::AnswerShares(question), AnalysisText::RemarkText(question));
        }
        html += QStringLiteral("</table>");
    }
    return html;
}

void SummaryReport::Print(QPrinter& printer) const {
    QTextDocument document;
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:percent")),
                         m_content.percentChart);
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:marks")),
                         m_content.marksChart);
    document.setHtml(Html());
    document.print(&printer);
}

bool SummaryReport::WritePdf(const QString& path) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    Print(printer);
    return QFile::exists(path) && QFile(path).size() > 0;
}

bool SummaryReport::WritePng(QWidget* summaryPage, const QString& path) {
    if (summaryPage->size().isEmpty() || !summaryPage->isVisible()) summaryPage->resize(900, 560);
    return summaryPage->grab().save(path, "PNG");
}

}  // namespace ardo
