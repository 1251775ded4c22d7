// A bank imported from Moodle XML, taken in the real web engine: its pictures, written
// beside the test, show on the test page, and a wrong answer's feedback, then the
// question's, shows under the question in the result page's errors list.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>

#include "authoring/MoodleXmlFormat.h"
#include "authoring/QuizMarkup.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/BrowserWindowFixture.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;

}  // namespace

class ImportedTestPageTest : public QObject {
    Q_OBJECT

private slots:
    void picturesShowAndFeedbackFollowsAWrongAnswer();
};

void ImportedTestPageTest::picturesShowAndFeedbackFollowsAWrongAnswer() {
    RecordedMessages messages;
    std::ifstream bank(std::string(ARDO_FIXTURES) + "/exchange/pictures.xml", std::ios::binary);
    QVERIFY(bank);
    const QuizReading reading =
        MoodleXmlFormat::Read(std::string{std::istreambuf_iterator<char>(bank), {}});
    QVERIFY(!reading.error);
    QCOMPARE(reading.quiz.pictures.size(), std::size_t{3});

    QTemporaryDir folder;
    std::vector<QuizNote> notes;
    WriteFile(folder.filePath(QStringLiteral("рычаги.q")),
              QByteArray::fromStdString(QuizMarkup::WriteTest(
                  reading.quiz, "Рычаги", "рычаги-journal.htm", "рычаги-images", notes)));
    for (const QuizPicture& picture : reading.quiz.pictures) {
        WriteFile(folder.filePath(QStringLiteral("рычаги-images/") +
                                  QString::fromStdString(picture.name)),
                  QByteArray::fromStdString(picture.bytes));
    }

    BrowserWindowFixture window;
    BrowserDialog& dialog = window.Dialog();
    CWebBrowser2& browser = window.Browser();
    QVERIFY(window.Open());
    QVERIFY(window.StartTest(folder.filePath(QStringLiteral("рычаги.q")), "Pupil"));

    // The shared figure and the pictures of both questions are loaded from the folder.
    const QString loaded = QStringLiteral(
        "Array.from(document.images).filter(i => i.src.includes('-images/'))"
        ".map(i => i.complete && i.naturalWidth > 0).join()");
    QVERIFY(WaitUntil(
        [&] {
            return RunJavaScript(browser.page(), loaded).toString() ==
                   QStringLiteral("true,true,true");
        },
        kLoadTimeout));
    SaveScreenshot(dialog, QStringLiteral("imported-test-page.png"));

    // The wrong answer to the first question, the right one to the second.
    QCOMPARE(RunJavaScript(browser.page(),
                           QStringLiteral("document.querySelector('input[name=Q1][value=\"2\"]')"
                                          ".checked = true;"
                                          "document.querySelector('input[name=Q2][value=\"1\"]')"
                                          ".checked = true; SendResault(); 'sent'"))
                 .toString(),
             QStringLiteral("sent"));
    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Статистика")); },
                      kLoadTimeout));
    const QString result = BodyText(browser).simplified();
    const QString chosen = QStringLiteral("Пояснение: Сравните \"длины\" > на глаз");
    const QString question = QStringLiteral("Пояснение: Плечо — расстояние от оси до линии силы.");
    QVERIFY2(result.contains(chosen), qPrintable(result));
    QVERIFY2(result.indexOf(question) > result.indexOf(chosen), qPrintable(result));
    // The right answer's feedback is not for this pupil.
    QVERIFY2(!result.contains(QStringLiteral("Верно.")), qPrintable(result));
    SaveScreenshot(dialog, QStringLiteral("imported-result-page.png"));
}

ARDO_SHELL_TEST_MAIN(ImportedTestPageTest)
#include "ImportedTestPageTest.moc"
