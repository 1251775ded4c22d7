#include "shell/results/SummaryReport.h"

#include <QDateTime>
#include <QFile>
#include <QPrinter>
#include <QWidget>
#include <QtCharts/QChart>

#include <algorithm>

#include "results/ResultAnalysis.h"
#include "shell/results/AnalysisText.h"
#include "shell/results/ResultsCharts.h"
#include "shell/results/ResultsTableModel.h"

namespace ardo {

namespace {

constexpr double kChartHeightMm = 62;
// A question's text in the analysis is cut after this many characters.
constexpr int kQuestionTextLength = 110;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// "%" stays on one line with the number or word before it.
QString Unbroken(QString text) {
    return text.replace(QStringLiteral(" %"), QStringLiteral("\u00A0%"));
}

// Each answer's share stays whole on its line: "2: 60,0 %" is not broken after "2:".
QString AnswerSharesText(const QuestionAnalysis& question) {
    return Unbroken(AnalysisText::AnswerShares(question))
        .replace(QStringLiteral(": "), QStringLiteral(":\u00A0"));
}

QString DayOrAny(const QString& day) {
    return day.isEmpty() ? QStringLiteral("любые") : day;
}

QString Shortened(const QString& text, int length) {
    const QString simple = text.simplified();
    if (simple.size() <= length) return simple;
    QString cut = simple.left(length);
    const int space = cut.lastIndexOf(QLatin1Char(' '));
    if (space > length / 2) cut.truncate(space);
    return cut + QStringLiteral("…");
}

QString PointsText(const ResultEvent& result) {
    return QStringLiteral("%1 из %2").arg(result.points).arg(result.maxPoints);
}

}  // namespace

QString SummaryReport::SourceWords(const ResultsSource& source) {
    switch (source.kind) {
        case ResultsSource::Kind::File:
            return QStringLiteral("файл ") + Text(source.file);
        case ResultsSource::Kind::TestFolders:
            return QStringLiteral("все файлы результатов в папках тестов");
        case ResultsSource::Kind::Server:
            return QStringLiteral("сервер результатов");
    }
    return {};
}

void SummaryReport::PrintChoice(ReportPainter& report) const {
    const Content& c = m_content;
    report.Heading(QStringLiteral("Сводка результатов"), 1);
    QString text = QStringLiteral("Источник: %1<br>").arg(c.source.toHtmlEscaped());
    if (!c.nameFilter.trimmed().isEmpty()) {
        text += QStringLiteral("Имя содержит: %1<br>").arg(c.nameFilter.toHtmlEscaped());
    }
    text += QStringLiteral("Даты: %1 — %2<br>").arg(DayOrAny(c.fromDay), DayOrAny(c.toDay));
    text += QStringLiteral("Составлена: %1")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    report.Paragraph(text);
}

void SummaryReport::PrintClassList(ReportPainter& report,
                                   std::vector<const ResultEvent*> results) const {
    std::stable_sort(
        results.begin(), results.end(), [](const ResultEvent* a, const ResultEvent* b) {
            const int byName = QString::localeAwareCompare(Text(a->name), Text(b->name));
            return byName != 0 ? byName < 0 : a->time < b->time;
        });
    const std::vector<ReportPainter::Column> columns = {
        {QStringLiteral("№"), 0.6, Qt::AlignRight},
        {QStringLiteral("Тестируемый"), 5},
        {QStringLiteral("Время"), 2.2},
        {QStringLiteral("Компьютер"), 2},
        {QStringLiteral("Баллы"), 1.4, Qt::AlignRight},
        {QStringLiteral("Процент"), 1.4, Qt::AlignRight},
        {QStringLiteral("Оценка"), 2.4},
    };
    std::vector<ReportPainter::Row> rows;
    for (const ResultEvent* result : results) {
        rows.push_back(
            {{QString::number(rows.size() + 1), Text(result->name),
              ResultsTableModel::EventTime(*result).toString(QStringLiteral("dd.MM.yyyy HH:mm")),
              Text(result->computer), PointsText(*result),
              Unbroken(AnalysisText::Percent(result->percent)), Text(result->mark)},
             QColor()});
    }
    report.Heading(QStringLiteral("Класс"), 3);
    report.Table(columns, rows);
}

void SummaryReport::PrintAnalysis(ReportPainter& report, const TestAnalysis& test) const {
    report.Heading(QStringLiteral("Анализ вопросов"), 3);
    if (m_content.lockedTests.count(test.testFile) != 0) {
        report.Paragraph(QStringLiteral("Тест зашифрован: анализ вопросов — после его пароля."));
        return;
    }
    std::vector<ReportPainter::Column> columns = {
        {QStringLiteral("Вопрос"), 6},
        {QStringLiteral("Задан"), 1, Qt::AlignRight},
        {QStringLiteral("Верно"), 1.3, Qt::AlignRight},
        {QStringLiteral("Лёгкость, %"), 1.4, Qt::AlignRight},
        {QStringLiteral("Ст. откл., %"), 1.4, Qt::AlignRight},
        {QStringLiteral("Индекс различения, %"), 1.6, Qt::AlignRight},
        {QStringLiteral("Эффективность, %"), 1.9, Qt::AlignRight},
        {QStringLiteral("Различение 27 %"), 1.6, Qt::AlignRight},
        {QStringLiteral("Доли ответов"), 3.4},
        {QStringLiteral("Замечание"), 2.8},
    };
    for (ReportPainter::Column& column : columns) column.heading = Unbroken(column.heading);
    const auto known = m_content.questions.find(test.testFile);
    std::vector<ReportPainter::Row> rows;
    for (const QuestionAnalysis& question : test.questions) {
        QString asked = QString::number(question.number);
        if (known != m_content.questions.end() && question.number >= 1 &&
            question.number <= static_cast<int>(known->second.size())) {
            asked += QStringLiteral(". ") +
                     Shortened(Text(known->second[question.number - 1].text), kQuestionTextLength);
        }
        const bool flagged = !AnalysisText::Remarks(question).isEmpty();
        rows.push_back({{asked, QString::number(question.asked),
                         Unbroken(AnalysisText::Share(question.difficulty)),
                         AnalysisText::Figure(question.statistics.facility),
                         AnalysisText::Figure(question.statistics.standardDeviation),
                         AnalysisText::Figure(question.statistics.discriminationIndex),
                         AnalysisText::Figure(question.statistics.discriminativeEfficiency),
                         AnalysisText::Discrimination(question.discrimination),
                         AnswerSharesText(question), AnalysisText::RemarkText(question)},
                        flagged ? QColor(0xFF, 0xF0, 0xC0) : QColor()});
    }
    report.Table(columns, rows);
}

void SummaryReport::PrintTest(ReportPainter& report, const TestAnalysis& test,
                              const std::vector<const ResultEvent*>& results) const {
    report.Heading(Text(test.testTitle), 2);
    const ResultSummary& summary = test.summary;
    QString text = QStringLiteral("Прошли тест: <b>%1</b>").arg(summary.count);
    if (summary.count > 0) {
        text += QStringLiteral("; средний процент: <b>%1</b>; медиана: <b>%2</b>")
                    .arg(Unbroken(AnalysisText::Percent(summary.meanPercent)),
                         Unbroken(AnalysisText::Percent(summary.medianPercent)));
        QStringList marks;
        for (const auto& [mark, count] : summary.marks) {
            marks << QStringLiteral("%1 — %2").arg(Text(mark).toHtmlEscaped()).arg(count);
        }
        text += QStringLiteral("<br>Оценки: ") + marks.join(QStringLiteral(", "));
        text += QStringLiteral("<br>") + AnalysisText::TestFigures(summary.statistics);
    }
    report.Paragraph(text);
    report.Charts({ResultsCharts::PercentHistogram(results), ResultsCharts::MarksChart(summary)},
                  kChartHeightMm);
    PrintClassList(report, results);
    PrintAnalysis(report, test);
}

ReportPainter::Layout SummaryReport::Print(QPrinter& printer) const {
    ReportPainter report(printer);
    if (!report.IsActive()) return {};
    PrintChoice(report);
    const std::vector<TestAnalysis> tests =
        ResultAnalysis::AnalyseTests(m_content.shown, m_content.answerCounts);
    if (tests.empty()) report.Paragraph(QStringLiteral("Результатов нет."));
    for (const TestAnalysis& test : tests) {
        std::vector<const ResultEvent*> results;
        for (const ResultEvent* event : m_content.shown) {
            if (event->kind == ResultEvent::Kind::Finished &&
                ResultAnalysis::TestKey(*event) == test.key) {
                results.push_back(event);
            }
        }
        PrintTest(report, test, results);
    }
    return report.Laid();
}

bool SummaryReport::WritePdf(const QString& path, ReportPainter::Layout* layout) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(12, 12, 12, 10), QPageLayout::Millimeter);
    ReportPainter::Layout laid = Print(printer);
    const bool painted = laid.pages > 0;
    if (layout != nullptr) *layout = std::move(laid);
    return painted && QFile::exists(path) && QFile(path).size() > 0;
}

bool SummaryReport::WritePng(QWidget* summaryPage, const QString& path) {
    if (summaryPage->size().isEmpty() || !summaryPage->isVisible()) summaryPage->resize(900, 560);
    return summaryPage->grab().save(path, "PNG");
}

}  // namespace ardo
