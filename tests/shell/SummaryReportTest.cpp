#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "shell/results/SummaryReport.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

constexpr int kPupils = 30;
constexpr int kQuestions = 12;

// A class of thirty with twelve questions, whose pupils' names sort otherwise than they
// came in, one question nobody gets right, and a second test that is encoded.
std::vector<ResultEvent> ClassResults() {
    std::vector<ResultEvent> results;
    const std::string test = "/srv/school/tests/fractions.q";
    for (int pupil = 0; pupil < kPupils; ++pupil) {
        ResultEvent result;
        result.kind = ResultEvent::Kind::Finished;
        result.id = "00000000-0000-4000-8000-" + std::to_string(100000000000 + pupil);
        result.testTitle = "Дроби, 7 класс";
        result.testFile = test;
        // Backwards, so that the list's order is the report's own.
        result.name =
            "Ученик " + std::string(1, static_cast<char>('Z' - pupil % 26)) + std::to_string(pupil);
        result.computer = "class-7-" + std::to_string(pupil % 12);
        result.time = "2026-03-14T09:" + std::string(pupil < 10 ? "0" : "") +
                      std::to_string(pupil) + ":00+03:00";
        int points = 0;
        for (int q = 1; q <= kQuestions; ++q) {
            const int got = q == kQuestions ? 0 : (pupil + q) % 3 == 0 ? 0 : 1;
            result.questions.push_back({q, got, 1, got == 1 ? "1" : "2"});
            points += got;
        }
        result.points = points;
        result.maxPoints = kQuestions;
        result.percent = points * 100.0 / kQuestions;
        result.mark = result.percent >= 80 ? "5 (отлично)" : "4 (хорошо)";
        results.push_back(result);
    }
    ResultEvent sealed = results.front();
    sealed.testTitle = "Итоговая";
    sealed.testFile = "/srv/school/tests/final.q";
    sealed.questions[0].answers = "3";
    results.push_back(sealed);
    return results;
}

// The report of those results: the fractions' questions with their texts, the final test
// encoded and shut.
SummaryReport::Content ClassContent(const std::vector<ResultEvent>& results) {
    SummaryReport::Content content;
    content.source = QStringLiteral("файл /srv/school/7a/log.csv");
    for (const ResultEvent& result : results) content.shown.push_back(&result);
    std::vector<TestQuestion>& questions = content.questions["/srv/school/tests/fractions.q"];
    for (int q = 1; q <= kQuestions; ++q) {
        questions.push_back({q,
                             "Вопрос о дробях номер " + std::to_string(q) +
                                 ": сколько будет 1/2 + 1/" + std::to_string(q + 1) + "?",
                             {"да", "нет", "не знаю"}});
    }
    content.lockedTests.insert("/srv/school/tests/final.q");
    content.questions["/srv/school/tests/final.q"] = {{1, "Тайный вопрос итоговой", {"а", "б"}}};
    return content;
}

// The blocks of a kind, in the order they were laid.
std::vector<ReportPainter::Placed> BlocksOf(const ReportPainter::Layout& layout,
                                            const QString& kind) {
    std::vector<ReportPainter::Placed> blocks;
    for (const ReportPainter::Placed& block : layout.blocks) {
        if (block.kind == kind) blocks.push_back(block);
    }
    return blocks;
}

// The class's report written as PDF into the folder, and where its blocks went.
ReportPainter::Layout WriteReport(const QTemporaryDir& folder, const QString& name) {
    const std::vector<ResultEvent> results = ClassResults();
    ReportPainter::Layout layout;
    if (!SummaryReport(ClassContent(results)).WritePdf(folder.filePath(name), &layout)) return {};
    return layout;
}

QString PdfText(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000)) return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}

}  // namespace

class SummaryReportTest : public QObject {
    Q_OBJECT

private slots:
    void rowsStayWholeAndEachPageOfATableStartsWithItsHeader();
    void listsTheClassByNameWithItsMarks();
    void analysisShowsQuestionsByTheirTextButNotAnEncodedTests();
    void percentagesStayWithTheirNumbersOnPaper();
    void namesTheSourceWithoutConnectionDetails();
};

void SummaryReportTest::rowsStayWholeAndEachPageOfATableStartsWithItsHeader() {
    QTemporaryDir folder;
    const ReportPainter::Layout layout = WriteReport(folder, QStringLiteral("summary.pdf"));
    QVERIFY(layout.pages > 0);
    QVERIFY2(layout.pages >= 2, "the class and its analysis take more than a page");
    for (const ReportPainter::Placed& block : layout.blocks) {
        QVERIFY2(block.rect.top() >= layout.body.top() - 0.5 &&
                     block.rect.bottom() <= layout.body.bottom() + 0.5,
                 qPrintable(QStringLiteral("%1 on page %2 runs off the page: %3")
                                .arg(block.kind)
                                .arg(block.page + 1)
                                .arg(block.text)));
    }
    // A page that goes on with a table's rows starts with the table's header row.
    for (std::size_t i = 1; i < layout.blocks.size(); ++i) {
        const ReportPainter::Placed& block = layout.blocks[i];
        if (block.page == layout.blocks[i - 1].page || block.kind != QStringLiteral("row")) {
            continue;
        }
        QFAIL(qPrintable(QStringLiteral("page %1 starts with a row without its header: %2")
                             .arg(block.page + 1)
                             .arg(block.text)));
    }
    int continued = 0;
    for (std::size_t i = 1; i < layout.blocks.size(); ++i) {
        const ReportPainter::Placed& block = layout.blocks[i];
        if (block.page != layout.blocks[i - 1].page && block.kind == QStringLiteral("header") &&
            layout.blocks[i - 1].kind == QStringLiteral("row")) {
            ++continued;
        }
    }
    QVERIFY2(continued >= 1, "a table goes on over a page with its header again");
    // The charts are laid out across the page, high enough to read.
    const std::vector<ReportPainter::Placed> charts = BlocksOf(layout, QStringLiteral("charts"));
    QCOMPARE(charts.size(), std::size_t{2});
    QVERIFY(charts[0].rect.height() > layout.body.height() / 5);
}

void SummaryReportTest::listsTheClassByNameWithItsMarks() {
    QTemporaryDir folder;
    const ReportPainter::Layout layout = WriteReport(folder, QStringLiteral("summary.pdf"));
    QVERIFY(layout.pages > 0);
    // The rows after the heading "Класс" of the first test, up to the next heading.
    QStringList names;
    QString first;
    bool inList = false;
    for (const ReportPainter::Placed& block : layout.blocks) {
        if (block.kind == QStringLiteral("heading")) {
            if (inList) break;
            inList = block.text == QStringLiteral("Класс");
        } else if (inList && block.kind == QStringLiteral("row")) {
            const QStringList cells = block.text.split(QLatin1Char('|'));
            QCOMPARE(cells.size(), 7);
            QCOMPARE(cells[0], QString::number(names.size() + 1));
            names << cells[1];
            if (first.isEmpty()) first = block.text;
        }
    }
    QCOMPARE(names.size(), kPupils);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    QCOMPARE(names, sorted);
    // "Ученик A25" (pupil 25): 7 of 12, "4 (хорошо)".
    // As the window's table shows it: the time on the clock of the computer that recorded it.
    QCOMPARE(first, QStringLiteral(
                        "1|Ученик A25|14.03.2026 09:25|class-7-1|7 из 12|58,3\u00A0%|4 (хорошо)"));
}

void SummaryReportTest::analysisShowsQuestionsByTheirTextButNotAnEncodedTests() {
    QTemporaryDir folder;
    const ReportPainter::Layout layout = WriteReport(folder, QStringLiteral("summary.pdf"));
    QVERIFY(layout.pages > 0);
    QStringList questions;
    for (const ReportPainter::Placed& block : BlocksOf(layout, QStringLiteral("row"))) {
        if (block.text.contains(QStringLiteral("Вопрос о дробях"))) questions << block.text;
    }
    QCOMPARE(questions.size(), kQuestions);
    QVERIFY2(questions.front().startsWith(
                 QStringLiteral("1. Вопрос о дробях номер 1: сколько будет 1/2 + 1/2?|30|")),
             qPrintable(questions.front()));
    // The question nobody got right is flagged with its remark.
    QVERIFY2(questions.back().contains(QStringLiteral("|никто не ответил верно")),
             qPrintable(questions.back()));

    const QString text = PdfText(folder.filePath(QStringLiteral("summary.pdf")));
    QVERIFY2(text.contains(QStringLiteral("Итоговая")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Тест зашифрован")));
    QVERIFY2(!text.contains(QStringLiteral("Тайный вопрос")), "an encoded test's text stays shut");
}

void SummaryReportTest::percentagesStayWithTheirNumbersOnPaper() {
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("summary.pdf"));
    const std::vector<ResultEvent> results = ClassResults();
    QVERIFY(SummaryReport(ClassContent(results)).WritePdf(pdf));
    if (const QString shots = qEnvironmentVariable("ARDO_SCREENSHOTS"); !shots.isEmpty()) {
        QFile::remove(QDir(shots).filePath(QStringLiteral("summary-report.pdf")));
        QFile::copy(pdf, QDir(shots).filePath(QStringLiteral("summary-report.pdf")));
    }
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Ученик A25")), qPrintable(text.left(2000)));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QVERIFY2(line.trimmed() != QStringLiteral("%"), "a \"%\" wrapped onto a line of its own");
    }
}

void SummaryReportTest::namesTheSourceWithoutConnectionDetails() {
    ResultsSource server;
    server.kind = ResultsSource::Kind::Server;
    server.server = "host=db.school.example port=5432 user=teacher password=s3cret dbname=ardo";
    QCOMPARE(SummaryReport::SourceWords(server), QStringLiteral("сервер результатов"));
    ResultsSource file;
    file.kind = ResultsSource::Kind::File;
    file.file = "/srv/school/7a/log.csv";
    QCOMPARE(SummaryReport::SourceWords(file), QStringLiteral("файл /srv/school/7a/log.csv"));

    const std::vector<ResultEvent> results = ClassResults();
    SummaryReport::Content content = ClassContent(results);
    content.source = SummaryReport::SourceWords(server);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("server.pdf"));
    QVERIFY(SummaryReport(content).WritePdf(pdf));
    const QString text = PdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Источник: сервер результатов")));
    for (const char* detail : {"db.school", "5432", "teacher", "s3cret", "dbname"}) {
        QVERIFY2(!text.contains(QLatin1String(detail)), detail);
    }
}

ARDO_SHELL_TEST_MAIN(SummaryReportTest)
#include "SummaryReportTest.moc"
