// The test editor's window on real files, in the real engine: the findings follow the text
// as it is typed and lead to their place, form edits are one undo step each, the preview
// shows the part being edited and redraws after a change, a changed test is not closed
// without asking, a change on disk is reloaded on request, and "Пройти тест" takes the
// test in the test window to its result page without recording anything.
//
// With ARDO_SCREENSHOTS set to a folder, the window's source with a marked fault, its
// preview and the trial's result page are saved there as PNG files.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeView>

#include "authoring/OutlineEdits.h"
#include "authoring/TextEdit.h"
#include "shell/authoring/EditorOutlinePane.h"
#include "shell/authoring/EditorPreview.h"
#include "shell/authoring/EditorWindow.h"
#include "shell/authoring/QuestionKindNames.h"
#include "shell/authoring/SourceEditor.h"
#include "shell/common/FileDialog.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

// A UTF-8 test that checks clean: two divisions, a journal.
const char kTest[] =
    "<html><head><meta charset=\"utf-8\"><title>Корни</title></head>\n"
    "<mark>2</mark><mark score=\"50%\">4</mark><mark score=\"90%\">5</mark>\n"
    "<body><log file=\"journal.htm\">\n"
    "<division>\n"
    "<question>Корень из 9?<answer score=\"1\">3<answer score=\"0\">9\n"
    "</division>\n"
    "<division inquire=\"2\">\n"
    "<question>Столица Италии?<answer score=\"1\">Рим<answer score=\"0\">Милан\n"
    "<question>Столица Испании?<answer score=\"1\">Мадрид<answer score=\"0\">Барселона\n"
    "</division>\n"
    "</body></html>\n";

QStringList Rows(QListWidget& list) {
    QStringList rows;
    for (int i = 0; i < list.count(); ++i) rows.append(list.item(i)->text());
    return rows;
}

}  // namespace

class EditorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findingsFollowTheTypedText();
    void formEditsAreOneUndoStepEach();
    void previewShowsThePartBeingEdited();
    void aChangedTestIsNotClosedWithoutAsking();
    void aChangeOnDiskIsReloadedOnRequest();
    void trialTakesTheTestAndRecordsNothing();
    void aSampleKeepsEveryByteButTheEditedScore();
    void theOutlinePaneEditsTheTextAndChoosesThePreview();
    void aNewTestOfEachKindStartsClean();

private:
    bool WaitForCheck() {
        return WaitUntil([this] { return !m_window->IsCheckPending(); }, kBusyMachineTimeout);
    }
    QListWidget& Findings() {
        return *m_window->findChild<QListWidget*>(QStringLiteral("findingsList"));
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
    std::unique_ptr<RecordedMessages> m_messages;
    std::unique_ptr<EditorWindow> m_window;
};

void EditorWindowTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_path = m_folder->filePath(QStringLiteral("корни.q"));
    WriteFile(m_path, kTest);
    m_messages = std::make_unique<RecordedMessages>();
    m_window = std::make_unique<EditorWindow>();
    QVERIFY(m_window->OpenFile(m_path));
    m_window->show();
    QVERIFY(WaitForCheck());
}

void EditorWindowTest::cleanup() {
    MessageBox::ClearAnswers();
    FileDialog::ClearAnswers();
    if (m_window) m_window->Source().document()->setModified(false);
    m_window.reset();
    m_messages.reset();
    m_folder.reset();
}

void EditorWindowTest::findingsFollowTheTypedText() {
    QCOMPARE(m_window->Text(), std::string(kTest));
    QVERIFY(m_window->CurrentFindings().empty());
    QCOMPARE(Rows(Findings()), QStringList{QStringLiteral("Ошибок не найдено.")});

    // The teacher types a score that the program reads as nothing: score="x".
    SourceEditor& source = m_window->Source();
    source.setFocus();
    QTextCursor cursor(source.document()->findBlockByNumber(4));
    cursor.movePosition(QTextCursor::EndOfBlock);
    source.setTextCursor(cursor);
    TypeText(&source, QStringLiteral("<answer score=\"x\">27"));
    QVERIFY(
        WaitUntil([this] { return !m_window->CurrentFindings().empty(); }, kBusyMachineTimeout));
    QVERIFY(WaitForCheck());
    const Finding finding = m_window->CurrentFindings().front();
    QCOMPARE(finding.line, 5);
    const QString row = Findings().item(0)->text();
    QVERIFY2(row.startsWith(QStringLiteral("Строка 5, столбец %1").arg(finding.column)),
             qPrintable(row));
    // Underlined where it is, and a click on its row takes the cursor there.
    QVERIFY(!source.Marks().empty());
    QCOMPARE(source.Marks().front().from, source.PositionAt(finding.line, finding.column));
    SaveScreenshot(*m_window, QStringLiteral("editor-source-fault.png"));
    source.moveCursor(QTextCursor::Start);
    Findings().setCurrentRow(0);
    emit Findings().itemClicked(Findings().item(0));
    QCOMPARE(source.textCursor().position(), source.PositionAt(finding.line, finding.column));

    // Undone, the fault goes again.
    while (source.document()->isUndoAvailable()) source.undo();
    QCOMPARE(m_window->Text(), std::string(kTest));
    QVERIFY(WaitUntil([this] { return m_window->CurrentFindings().empty(); }, kBusyMachineTimeout));
}

void EditorWindowTest::formEditsAreOneUndoStepEach() {
    // Two edits of one change (an answer's text and its score) and one of another.
    const std::string& text = m_window->Text();
    const std::size_t rome = text.find("Рим");
    const std::size_t score = text.rfind("score=\"1\"", rome) + 7;
    const TextEdits both = {{score, score + 1, "2"},
                            {rome, rome + std::string("Рим").size(), "Roma"}};
    const std::string afterBoth = ApplyEdits(text, both);
    m_window->ApplyEdits(both, QStringLiteral("Ответ"));
    QCOMPARE(m_window->Text(), afterBoth);
    QVERIFY(m_window->IsModified());
    QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("корни.q")));
    QVERIFY(m_window->isWindowModified());
    QCOMPARE(m_window->Outline().Answer(1, 0, 0)->score, 2);

    const std::size_t title = afterBoth.find("Корни");
    const TextEdits retitle = {{title, title + std::string("Корни").size(), "Квадратные корни"}};
    m_window->ApplyEdits(retitle, QStringLiteral("Название"));
    QCOMPARE(std::string(m_window->Outline().Title(m_window->Text())),
             std::string("Квадратные корни"));

    // Edits that do not fit the text change nothing.
    m_window->ApplyEdits({{5, 2, "x"}}, QString());
    m_window->ApplyEdits({{0, m_window->Text().size() + 1, "x"}}, QString());
    QCOMPARE(m_window->Text(), ApplyEdits(afterBoth, retitle));

    auto* undo = m_window->findChild<QAction*>(QStringLiteral("actionUndo"));
    auto* redo = m_window->findChild<QAction*>(QStringLiteral("actionRedo"));
    undo->trigger();
    QCOMPARE(m_window->Text(), afterBoth);
    undo->trigger();
    QCOMPARE(m_window->Text(), std::string(kTest));
    QVERIFY(!m_window->IsModified());
    redo->trigger();
    QCOMPARE(m_window->Text(), afterBoth);
}

void EditorWindowTest::previewShowsThePartBeingEdited() {
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("editorTabs"));
    EditorPreview& preview = m_window->Preview();
    CWebBrowser2& view = preview.View();
    const auto shows = [&view](const QString& part) { return BodyText(view).contains(part); };

    // The second division: both its questions, whatever it draws, and nothing of the first.
    m_window->ShowInPreview(1, -1);
    tabs->setCurrentWidget(&preview);
    QVERIFY(
        WaitUntil([&] { return shows(QStringLiteral("Столица Испании?")); }, kBusyMachineTimeout));
    QVERIFY(shows(QStringLiteral("Столица Италии?")));
    QVERIFY(!shows(QStringLiteral("Корень")));

    // An edit redraws it, once, after the pause.
    const int redraws = preview.Redraws();
    const std::string& text = m_window->Text();
    const std::size_t spain = text.find("Испании");
    m_window->ApplyEdits({{spain, spain + std::string("Испании").size(), "Португалии"}}, QString());
    QVERIFY(WaitUntil([&] { return shows(QStringLiteral("Столица Португалии?")); },
                      kBusyMachineTimeout));
    QCOMPARE(preview.Redraws(), redraws + 1);
    SaveScreenshot(*m_window, QStringLiteral("editor-preview.png"));

    // The page is for looking at: its submit button leads nowhere.
    const QUrl page = view.url();
    RunJavaScript(view.page(), QStringLiteral("SendResault(); 'sent'"));
    RunEventsFor(300);
    QCOMPARE(view.url(), page);
    QVERIFY(shows(QStringLiteral("Столица Португалии?")));

    // One question alone.
    m_window->ShowInPreview(0, 0);
    QVERIFY(WaitUntil([&] { return shows(QStringLiteral("Корень из 9?")); }, kBusyMachineTimeout));
    QVERIFY(!shows(QStringLiteral("Столица")));

    // Typing in the markup shows the question the cursor is in.
    tabs->setCurrentIndex(0);
    m_window->activateWindow();
    QVERIFY(WaitUntilActive(*m_window));
    SourceEditor& source = m_window->Source();
    source.setFocus();
    QTextCursor cursor(source.document()->findBlockByNumber(8));
    source.setTextCursor(cursor);
    tabs->setCurrentWidget(&preview);
    QVERIFY(WaitUntil([&] { return shows(QStringLiteral("Столица Португалии?")); },
                      kBusyMachineTimeout));
    QVERIFY(!shows(QStringLiteral("Столица Италии?")));
}

void EditorWindowTest::aChangedTestIsNotClosedWithoutAsking() {
    m_window->ApplyEdits({{0, 0, "<!-- x -->"}}, QString());
    MessageBox::QueueAnswer(QMessageBox::Cancel);
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_messages->Texts().back().contains(QStringLiteral("изменён")));

    MessageBox::QueueAnswer(QMessageBox::Save);
    QVERIFY(m_window->close());
    QCOMPARE(ReadBytes(m_path).toStdString(), "<!-- x -->" + std::string(kTest));
    QCOMPARE(ReadBytes(m_path + QStringLiteral(".bak")).toStdString(), std::string(kTest));

    // Closed, the test leaves nothing to check behind.
    QVERIFY(m_window->OpenFile(m_path));
    QVERIFY(m_window->CloseTest());
    QVERIFY(m_window->Text().empty());
    QVERIFY(m_window->FilePath().isEmpty());
    QVERIFY(m_window->Source().isReadOnly());
    RunEventsFor(EditorWindow::kCheckPauseMs * 2);
    QVERIFY(!m_window->IsCheckPending());
    QCOMPARE(Findings().count(), 0);
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("actionSave"))->isEnabled());

    // Given up, the change stays out of the file.
    QVERIFY(m_window->OpenFile(m_path));
    m_window->show();
    m_window->ApplyEdits({{0, 10, ""}}, QString());
    MessageBox::QueueAnswer(QMessageBox::Discard);
    QVERIFY(m_window->close());
    QCOMPARE(ReadBytes(m_path).toStdString(), "<!-- x -->" + std::string(kTest));
}

void EditorWindowTest::aChangeOnDiskIsReloadedOnRequest() {
    const std::string changed = std::string(kTest) + "<!-- by another program -->\n";
    // Refused, the text stays; asked again at the next change.
    MessageBox::QueueAnswer(QMessageBox::No);
    WriteFile(m_path, QByteArray::fromStdString(changed));
    QVERIFY(WaitUntil([this] { return m_messages->Texts().size() == 1; }, kBusyMachineTimeout));
    QCOMPARE(m_window->Text(), std::string(kTest));

    MessageBox::QueueAnswer(QMessageBox::Yes);
    WriteFile(m_path, QByteArray::fromStdString(changed + "\n"));
    QVERIFY(WaitUntil([&] { return m_window->Text() == changed + "\n"; }, kBusyMachineTimeout));
    QVERIFY(!m_window->IsModified());

    // The window's own save is no change from outside.
    m_messages->Clear();
    m_window->ApplyEdits({{0, 0, " "}}, QString());
    QVERIFY(m_window->Save());
    RunEventsFor(500);
    QVERIFY(m_messages->Texts().isEmpty());
}

void EditorWindowTest::trialTakesTheTestAndRecordsNothing() {
    // The trial saves first.
    m_window->ApplyEdits({{0, 0, "<!-- trial -->"}}, QString());
    m_window->TryTest();
    QVERIFY(!m_window->IsModified());
    QVERIFY(ReadBytes(m_path).startsWith("<!-- trial -->"));

    BrowserDialog& trial = m_window->TrialWindow();
    CWebBrowser2& browser = trial.Browser();
    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Столица")); },
                      kBusyMachineTimeout));
    QVERIFY(trial.State().testRunning);
    RunJavaScript(browser.page(),
                  QStringLiteral("document.querySelectorAll('input[type=radio][value=\"1\"]')"
                                 ".forEach(function(i){i.checked=true;}); SendResault(); 'sent'"));
    QVERIFY(WaitUntil([&] { return BodyText(browser).contains(QStringLiteral("Статистика")); },
                      kBusyMachineTimeout));
    QVERIFY(!trial.State().testRunning);
    QVERIFY(BodyText(browser).contains(QStringLiteral("Учитель")));
    SaveScreenshot(trial, QStringLiteral("editor-trial-result.png"));
    // No journal, no results file beside the test.
    QDir folder(m_folder->path());
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("корни.q"), QStringLiteral("корни.q.bak"),
                          QStringLiteral("корни.q.htm")}));
}

void EditorWindowTest::aSampleKeepsEveryByteButTheEditedScore() {
    // A Windows-1251 sample with CR LF breaks, through the window's document and back.
    const QString sample = m_folder->filePath(QStringLiteral("physics-7.q"));
    const QByteArray original =
        ReadBytes(QStringLiteral(ARDO_FIXTURES "/../../samples/physics-7.q"));
    QVERIFY(original.contains("\r\n"));
    WriteFile(sample, original);
    QVERIFY(m_window->OpenFile(sample));
    QVERIFY(!m_window->IsModified());
    const OutlineAnswer* answer = m_window->Outline().Answer(0, 0, 0);
    QVERIFY(answer != nullptr);
    const int score = answer->score;
    m_window->ApplyEdits(
        SetAnswerScore(m_window->Text(), m_window->Outline(), {0, 0, 0}, score + 7),
        QStringLiteral("Балл"));
    QCOMPARE(m_window->Outline().Answer(0, 0, 0)->score, score + 7);
    QVERIFY(m_window->Save());

    const QByteArray saved = ReadBytes(sample);
    const QByteArray before = QByteArray::number(score);
    const QByteArray after = QByteArray::number(score + 7);
    QCOMPARE(saved.size(), original.size() - before.size() + after.size());
    qsizetype first = 0;
    while (first < original.size() && original[first] == saved[first]) ++first;
    QCOMPARE(saved.mid(first, after.size()), after);
    QCOMPARE(saved.mid(first + after.size()), original.mid(first + before.size()));
}

void EditorWindowTest::theOutlinePaneEditsTheTextAndChoosesThePreview() {
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("editorTabs"));
    CWebBrowser2& view = m_window->Preview().View();
    tabs->setCurrentWidget(&m_window->Preview());
    const auto shows = [&view](const QString& part) { return BodyText(view).contains(part); };

    // The question chosen in the tree is the one the preview shows.
    EditorOutlinePane& pane = m_window->OutlinePane();
    pane.Select(OutlinePlace::Question(1, 1));
    QVERIFY(
        WaitUntil([&] { return shows(QStringLiteral("Столица Испании?")); }, kBusyMachineTimeout));
    QVERIFY(!shows(QStringLiteral("Столица Италии?")));

    // Delete in the tree takes the question out of the text, as one step of the undo.
    auto* tree = pane.findChild<QTreeView*>(QStringLiteral("outlineTree"));
    m_window->activateWindow();
    QVERIFY(WaitUntilActive(*m_window));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Delete);
    QVERIFY(m_window->Text().find("Испании") == std::string::npos);
    QCOMPARE(m_window->Outline().divisions[1].questions.size(), std::size_t{1});
    m_window->findChild<QAction*>(QStringLiteral("actionUndo"))->trigger();
    QCOMPARE(m_window->Text(), std::string(kTest));
    QCOMPARE(m_window->Outline().divisions[1].questions.size(), std::size_t{2});
}

void EditorWindowTest::aNewTestOfEachKindStartsClean() {
    // From the menu: the kind asked first, then the file.
    const QString path = m_folder->filePath(QStringLiteral("новый.q"));
    FileDialog::QueueAnswer(path);
    QString kindAsked;
    WhenIdle([&kindAsked] {
        auto* kinds = WaitForModal<QInputDialog>();
        QVERIFY(kinds);
        kindAsked = kinds->labelText();
        kinds->setTextValue(kinds->comboBoxItems().at(3));
        kinds->accept();
    });
    m_window->findChild<QAction*>(QStringLiteral("actionNew"))->trigger();
    QCOMPARE(kindAsked, QStringLiteral("Тип первого вопроса:"));
    QCOMPARE(m_window->FilePath(), QFileInfo(path).absoluteFilePath());
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(m_window->Outline().divisions.size(), std::size_t{1});
    QCOMPARE(m_window->Outline().divisions[0].questions[0].kind, AnswerKind::Number);

    // Every kind's new test passes the checker as it stands, the window's check included.
    for (const AnswerKind kind : kQuestionKinds) {
        QVERIFY(m_window->CreateTest(path, kind));
        QVERIFY(!m_window->IsModified());
        QCOMPARE(m_window->Outline().divisions[0].questions[0].kind, kind);
        QVERIFY(WaitForCheck());
        QString found;
        for (const Finding& finding : m_window->CurrentFindings()) {
            found += QString::fromStdString(finding.message) + QLatin1Char('\n');
        }
        QVERIFY2(found.isEmpty(), qPrintable(found));
    }
}

ARDO_SHELL_TEST_MAIN(EditorWindowTest)
#include "EditorWindowTest.moc"
