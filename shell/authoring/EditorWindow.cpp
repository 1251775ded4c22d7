#include "shell/authoring/EditorWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "authoring/EditedTest.h"
#include "authoring/MarkupSnippets.h"
#include "authoring/TextCheck.h"
#include "catalogue/StartRequest.h"
#include "documents/TestSource.h"
#include "shell/authoring/EditorOutlinePane.h"
#include "shell/authoring/EditorPreview.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/authoring/QuestionKindNames.h"
#include "shell/authoring/SourceEditor.h"
#include "shell/authoring/TestMarkupHighlighter.h"
#include "shell/authoring/TestPassword.h"
#include "shell/common/Cp1251Text.h"
#include "shell/common/FileDialog.h"
#include "shell/common/HelpWindow.h"
#include "shell/common/Icons.h"
#include "shell/common/MessageBox.h"
#include "shell/testwindow/BrowserDialog.h"
#include "shell/testwindow/CWebBrowser2.h"

namespace ardo {

namespace {

QString SeverityName(Finding::Severity severity) {
    switch (severity) {
        case Finding::Severity::Error:
            return QStringLiteral("ошибка");
        case Finding::Severity::Warning:
            return QStringLiteral("предупреждение");
        case Finding::Severity::Note:
            break;
    }
    return QStringLiteral("замечание");
}

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The division and question whose bytes hold the offset; -1 where none does.
std::pair<int, int> PlaceAt(const TestOutline& outline, std::size_t offset) {
    for (std::size_t d = 0; d < outline.divisions.size(); ++d) {
        const OutlineDivision& division = outline.divisions[d];
        if (offset < division.whole.from || offset >= division.whole.to) continue;
        for (std::size_t q = 0; q < division.questions.size(); ++q) {
            const TextSpan& whole = division.questions[q].whole;
            if (offset >= whole.from && offset < whole.to) {
                return {static_cast<int>(d), static_cast<int>(q)};
            }
        }
        return {static_cast<int>(d), -1};
    }
    return {-1, -1};
}

// The checker's findings on the editor's text, placed by the text's own lines and columns.
Findings CheckEditorText(const std::string& text, const std::string& path) {
    Findings findings;
    for (TextFinding& placed : CheckText(text, path)) findings.push_back(std::move(placed.finding));
    return findings;
}

// The way the file keeps its text, for the status line.
QString FormOf(const EditedTest& test) {
    QString encoding;
    switch (test.Encoding()) {
        case TextEncoding::Windows1251:
            encoding = QStringLiteral("Windows-1251");
            break;
        case TextEncoding::Utf8:
            encoding = QStringLiteral("UTF-8");
            break;
        case TextEncoding::Utf8WithByteOrderMark:
            encoding = QStringLiteral("UTF-8 с меткой порядка байтов");
            break;
    }
    switch (test.Form()) {
        case StoredForm::Plain:
            return encoding;
        case StoredForm::Encoded:
            return encoding + QStringLiteral(", зашифрован");
        case StoredForm::Sealed:
            return encoding + QStringLiteral(", защищён паролем");
        case StoredForm::Legacy:
            return QStringLiteral("файл версии 1.0, сохраняется разметкой");
    }
    return encoding;
}

}  // namespace

EditorWindow::EditorWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("editorWindow"));
    setWindowIcon(Icons::Application());
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1200, 800);
    CreatePanes();
    CreateMenus();

    m_checkPause.setSingleShot(true);
    m_checkPause.setInterval(kCheckPauseMs);
    connect(&m_checkPause, &QTimer::timeout, this, &EditorWindow::StartCheck);
    connect(&m_check, &QFutureWatcher<Findings>::finished, this, [this] {
        m_checkedVersion = m_checkingVersion;
        ShowFindings(m_check.result());
        if (m_checkedVersion != m_textVersion) ScheduleCheck();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &EditorWindow::OnFileChangedOnDisk);
    UpdateTitle();
    UpdateActions();
}

EditorWindow::~EditorWindow() {
    m_check.waitForFinished();
}

void EditorWindow::CreatePanes() {
    m_outlinePane = new EditorOutlinePane;
    connect(m_outlinePane, &EditorOutlinePane::EditsRequested, this,
            [this](std::vector<TextEdit> edits, const QString& undoText) {
                ApplyEdits(edits, undoText);
            });
    connect(m_outlinePane, &EditorOutlinePane::SelectionChanged, this,
            &EditorWindow::ShowInPreview);

    m_source = new SourceEditor;
    m_source->setPlaceholderText(
        QStringLiteral("Откройте тест (Файл → Открыть…) или создайте новый (Файл → Создать…)."));
    m_highlighter = new TestMarkupHighlighter(m_source->document());
    m_findingsList = new QListWidget;
    m_findingsList->setObjectName(QStringLiteral("findingsList"));
    m_findingsList->setWordWrap(true);
    connect(m_findingsList, &QListWidget::itemActivated, this, &EditorWindow::GoToFinding);
    connect(m_findingsList, &QListWidget::itemClicked, this, &EditorWindow::GoToFinding);

    auto* sourceAndFindings = new QSplitter(Qt::Vertical);
    sourceAndFindings->setObjectName(QStringLiteral("sourceSplitter"));
    sourceAndFindings->addWidget(m_source);
    sourceAndFindings->addWidget(m_findingsList);
    sourceAndFindings->setStretchFactor(0, 4);
    sourceAndFindings->setStretchFactor(1, 1);

    m_preview = new EditorPreview;
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("editorTabs"));
    m_tabs->addTab(sourceAndFindings, QStringLiteral("&Разметка"));
    m_tabs->addTab(m_preview, QStringLiteral("&Просмотр"));
    m_preview->SetActive(false);
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { m_preview->SetActive(m_tabs->widget(index) == m_preview); });

    auto* panes = new QSplitter(Qt::Horizontal);
    panes->setObjectName(QStringLiteral("editorSplitter"));
    panes->addWidget(m_outlinePane);
    panes->addWidget(m_tabs);
    panes->setStretchFactor(0, 2);
    panes->setStretchFactor(1, 3);
    panes->setSizes({480, 720});
    setCentralWidget(panes);

    m_position = new QLabel;
    m_form = new QLabel;
    m_form->setObjectName(QStringLiteral("fileForm"));
    statusBar()->addPermanentWidget(m_form);
    statusBar()->addPermanentWidget(m_position);

    connect(m_source->document(), &QTextDocument::contentsChanged, this,
            &EditorWindow::OnDocumentChanged);
    connect(m_source->document(), &QTextDocument::modificationChanged, this,
            [this] { UpdateTitle(); });
    connect(m_source, &QPlainTextEdit::cursorPositionChanged, this, &EditorWindow::OnCursorMoved);
}

void EditorWindow::CreateMenus() {
    auto add = [this](QMenu* menu, const QString& text, const char* name, QKeySequence keys,
                      auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    add(file, QStringLiteral("&Создать…"), "actionNew", QKeySequence::New, &EditorWindow::NewTest);
    add(file, QStringLiteral("&Открыть…"), "actionOpen", QKeySequence::Open, &EditorWindow::Open);
    add(file, QStringLiteral("Со&хранить"), "actionSave", QKeySequence::Save, &EditorWindow::Save);
    add(file, QStringLiteral("Сохранить &как…"), "actionSaveAs", QKeySequence::SaveAs,
        &EditorWindow::SaveAs);
    file->addSeparator();
    add(file, QStringLiteral("&Закрыть"), "actionClose", QKeySequence::Close, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    QAction* undo = add(edit, QStringLiteral("&Отменить"), "actionUndo", QKeySequence::Undo,
                        [this] { m_source->undo(); });
    QAction* redo = add(edit, QStringLiteral("&Повторить"), "actionRedo", QKeySequence::Redo,
                        [this] { m_source->redo(); });
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(m_source->document(), &QTextDocument::undoAvailable, undo, &QAction::setEnabled);
    connect(m_source->document(), &QTextDocument::redoAvailable, redo, &QAction::setEnabled);
    edit->addSeparator();
    add(edit, QStringLiteral("Вырезат&ь"), "actionCut", QKeySequence::Cut,
        [this] { m_source->cut(); });
    add(edit, QStringLiteral("&Копировать"), "actionCopy", QKeySequence::Copy,
        [this] { m_source->copy(); });
    add(edit, QStringLiteral("Вст&авить"), "actionPaste", QKeySequence::Paste,
        [this] { m_source->paste(); });
    add(edit, QStringLiteral("Выделить &всё"), "actionSelectAll", QKeySequence::SelectAll,
        [this] { m_source->selectAll(); });

    QMenu* test = menuBar()->addMenu(QStringLiteral("&Тест"));
    add(test, QStringLiteral("&Пройти тест"), "actionTryTest", QKeySequence(Qt::Key_F5),
        &EditorWindow::TryTest);
    add(test, QStringLiteral("П&росмотр"), "actionShowPreview", QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { m_tabs->setCurrentWidget(m_preview); });
    add(test, QStringLiteral("&Разметка"), "actionShowSource", QKeySequence(Qt::CTRL | Qt::Key_M),
        [this] {
            m_tabs->setCurrentIndex(0);
            m_source->setFocus();
        });

    QMenu* help = menuBar()->addMenu(QStringLiteral("П&омощь"));
    add(help, QStringLiteral("&Редактор тестов"), "actionHelp", QKeySequence::HelpContents,
        &EditorWindow::ShowHelp);
}

bool EditorWindow::IsModified() const {
    return m_source->document()->isModified();
}

bool EditorWindow::IsCheckPending() const {
    return m_checkedVersion != m_textVersion;
}

void EditorWindow::LoadText(const std::string& text) {
    m_loading = true;
    m_previewDivision = -1;
    m_previewQuestion = -1;
    m_sourceText = SourceText(SourceText::BreaksOf(text));
    m_source->document()->setUndoRedoEnabled(false);
    m_source->setPlainText(m_sourceText.ToDocument(text));
    m_source->document()->setUndoRedoEnabled(true);
    m_source->document()->setModified(false);
    m_loading = false;
    OnDocumentChanged();
    UpdateActions();
}

void EditorWindow::OnDocumentChanged() {
    // The highlighter's colours touch the document too; only a change of the text counts.
    std::string text = m_sourceText.FromDocument(*m_source->document());
    if (text == m_text && !m_loading && m_textVersion > 0) return;
    m_text = std::move(text);
    ++m_textVersion;
    m_outline = ReadOutline(m_text);
    m_outlinePane->ShowOutline(m_outline, m_text);
    if (!m_test) {
        // Without a test there is nothing to check or to show.
        m_checkPause.stop();
        m_checkedVersion = m_textVersion;
        ShowFindings({});
        m_findingsList->clear();
        return;
    }
    ScheduleCheck();
    m_preview->Show(m_text, LocalPath(m_path), m_previewDivision, m_previewQuestion);
}

void EditorWindow::ApplyEdits(const TextEdits& edits, const QString& undoText) {
    if (edits.empty() || !AreApplicable(edits, m_text.size())) return;
    std::vector<std::size_t> offsets;
    offsets.reserve(edits.size() * 2);
    for (const TextEdit& edit : edits) {
        offsets.push_back(edit.from);
        offsets.push_back(edit.to);
    }
    const std::vector<int> positions = m_sourceText.PositionsOf(m_text, offsets);
    // From the last to the first, so that the earlier positions stay where they were; in
    // one block, so that one undo takes the whole change back.
    QTextCursor cursor(m_source->document());
    cursor.beginEditBlock();
    for (std::size_t i = edits.size(); i-- > 0;) {
        cursor.setPosition(positions[2 * i]);
        cursor.setPosition(positions[2 * i + 1], QTextCursor::KeepAnchor);
        cursor.insertText(m_sourceText.ToDocument(edits[i].text));
    }
    cursor.endEditBlock();
    if (!undoText.isEmpty()) statusBar()->showMessage(undoText, 4000);
}

void EditorWindow::ShowInPreview(int division, int question) {
    m_previewDivision = division;
    m_previewQuestion = question;
    m_preview->Show(m_text, LocalPath(m_path), division, question);
}

void EditorWindow::OnCursorMoved() {
    const QTextCursor cursor = m_source->textCursor();
    m_position->setText(QStringLiteral("Строка %1, столбец %2")
                            .arg(cursor.blockNumber() + 1)
                            .arg(cursor.positionInBlock() + 1));
    // Typing in a division or a question shows that one in the preview.
    if (!m_source->hasFocus()) return;
    const auto [division, question] =
        PlaceAt(m_outline, m_sourceText.OffsetOf(m_text, cursor.position()));
    if (division != m_previewDivision || question != m_previewQuestion) {
        ShowInPreview(division, question);
    }
}

void EditorWindow::ScheduleCheck() {
    m_checkPause.start();
}

void EditorWindow::StartCheck() {
    // One check at a time; the one that finishes starts the next if the text moved on.
    if (m_check.isRunning()) return;
    m_checkingVersion = m_textVersion;
    m_check.setFuture(QtConcurrent::run(
        [text = m_text, path = LocalPath(m_path)] { return CheckEditorText(text, path); }));
}

void EditorWindow::ShowFindings(const Findings& findings) {
    m_findings = findings;
    std::vector<SourceEditor::Mark> marks;
    m_findingsList->clear();
    for (const Finding& finding : findings) {
        const QString message = QString::fromStdString(finding.message);
        const int position = m_source->PositionAt(finding.line, finding.column);
        marks.push_back({position, position, finding.severity, message});
        auto* item = new QListWidgetItem(QStringLiteral("Строка %1, столбец %2 (%3): %4")
                                             .arg(finding.line)
                                             .arg(finding.column)
                                             .arg(SeverityName(finding.severity), message));
        item->setData(Qt::UserRole, finding.line);
        item->setData(Qt::UserRole + 1, finding.column);
        m_findingsList->addItem(item);
    }
    if (findings.empty()) {
        auto* item = new QListWidgetItem(QStringLiteral("Ошибок не найдено."));
        item->setFlags(Qt::NoItemFlags);
        m_findingsList->addItem(item);
    }
    m_source->SetMarks(std::move(marks));
}

void EditorWindow::GoToFinding(QListWidgetItem* item) {
    if (item == nullptr || !item->data(Qt::UserRole).isValid()) return;
    m_tabs->setCurrentIndex(0);
    m_source->GoTo(item->data(Qt::UserRole).toInt(), item->data(Qt::UserRole + 1).toInt());
}

void EditorWindow::UpdateTitle() {
    const QString name =
        m_path.isEmpty() ? QStringLiteral("Новый тест") : QFileInfo(m_path).fileName();
    setWindowTitle(name + QStringLiteral("[*] — Редактор тестов Ardo"));
    setWindowModified(IsModified());
}

void EditorWindow::UpdateActions() {
    const bool open = !m_path.isEmpty();
    for (const char* name : {"actionSave", "actionSaveAs", "actionTryTest"}) {
        if (auto* action = findChild<QAction*>(QLatin1String(name))) action->setEnabled(open);
    }
    m_source->setReadOnly(!open);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    if (!MayLeaveChanges()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool EditorWindow::MayLeaveChanges() {
    if (!IsModified()) return true;
    const QString name = QFileInfo(m_path).fileName();
    switch (MessageBox::Ask(
        this, QStringLiteral("Тест «%1» изменён. Сохранить изменения?").arg(name),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel)) {
        case QMessageBox::Save:
            return Save();
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}

bool EditorWindow::CloseTest() {
    if (!MayLeaveChanges()) return false;
    if (!m_path.isEmpty()) m_watcher.removePath(m_path);
    m_path.clear();
    m_test.reset();
    m_outlinePane->SetTestPath(QString());
    m_form->clear();
    LoadText(std::string());
    UpdateTitle();
    UpdateActions();
    return true;
}

QString EditorWindow::Name() {
    return QStringLiteral("Редактор тестов");
}

std::optional<AnswerKind> EditorWindow::AskQuestionKind(QWidget* parent) {
    QStringList names;
    for (const AnswerKind kind : kQuestionKinds) names.append(QuestionKindName(kind));
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("questionKindDialog"));
    dialog.setWindowTitle(QStringLiteral("Новый тест"));
    dialog.setLabelText(QStringLiteral("Тип первого вопроса:"));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(QStringLiteral("Далее"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const auto at = names.indexOf(dialog.textValue());
    if (at < 0) return std::nullopt;
    return kQuestionKinds[static_cast<std::size_t>(at)];
}

void EditorWindow::NewTest() {
    if (!MayLeaveChanges()) return;
    const std::optional<AnswerKind> kind = AskQuestionKind(this);
    if (!kind) return;
    const QString path = FileDialog::GetSaveFileName(
        this, FileDialog::TestFileFilter(), QStringLiteral("q"), QStringLiteral("новый тест.q"),
        FileDialog::Browsing::Full, FileDialog::Place::Tests);
    if (!path.isEmpty()) CreateTest(path, *kind);
}

bool EditorWindow::NewTestAt(const QString& path) {
    if (!MayLeaveChanges()) return false;
    const std::optional<AnswerKind> kind = AskQuestionKind(this);
    return kind && CreateTest(path, *kind);
}

void EditorWindow::Open() {
    const QString path = FileDialog::GetOpenFileName(this, FileDialog::TestFileFilter(),
                                                     QStringLiteral("q"), FileDialog::Place::Tests);
    if (!path.isEmpty()) OpenFile(path);
}

bool EditorWindow::SaveAs() {
    if (m_path.isEmpty()) return false;
    const QString path = FileDialog::GetSaveFileName(
        this, FileDialog::TestFileFilter(), QStringLiteral("q"), QFileInfo(m_path).fileName(),
        FileDialog::Browsing::Full, FileDialog::Place::Tests);
    if (path.isEmpty()) return false;
    return WriteTo(path);
}

bool EditorWindow::Save() {
    if (m_path.isEmpty()) return false;
    return WriteTo(m_path);
}

BrowserDialog& EditorWindow::TrialWindow() {
    if (!m_trialWindow) {
        m_trialWindow = std::make_unique<BrowserDialog>(
            QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
        m_trialWindow->SetTrial(true);
        m_trialWindow->SetMainWindow(this);
    }
    return *m_trialWindow;
}

void EditorWindow::TryTest() {
    if (m_path.isEmpty()) return;
    if (IsModified() && !Save()) return;
    const std::string path = LocalPath(m_path);
    // A sealed test opens in the test window only with its key, asked once a run.
    TestSource test;
    if (!test.Open(path) && test.IsLocked() && !TestPassword::AskFor(test, this)) return;
    test.Close();
    BrowserDialog& window = TrialWindow();
    if (window.State().testRunning) {
        window.BringUp();
        return;
    }
    window.Browser().Navigate(BuildStartTestRequest(path, ToCp1251(QStringLiteral("Учитель"))));
    window.BringUp();
}

bool EditorWindow::OpenFile(const QString& path) {
    if (!MayLeaveChanges()) return false;
    const auto askPassword = [this]() -> std::optional<std::string> {
        PasswordDialog dialog(this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Password();
    };
    EditedTest::Opened opened = EditedTest::Open(LocalPath(path), askPassword);
    if (!opened.test) {
        MessageBox::ShowPlain(QString::fromStdString(opened.error), this);
        return false;
    }
    TakeTest(std::move(*opened.test));
    return true;
}

bool EditorWindow::CreateTest(const QString& path, AnswerKind kind) {
    if (!MayLeaveChanges()) return false;
    const std::string text = NewTestText(kind);
    EditedTest test = EditedTest::Create(LocalPath(path), text);
    std::string error;
    if (!test.Save(text, error)) {
        MessageBox::ShowPlain(QString::fromStdString(error), this);
        return false;
    }
    TakeTest(std::move(test));
    return true;
}

void EditorWindow::TakeTest(EditedTest test) {
    if (!m_path.isEmpty()) m_watcher.removePath(m_path);
    m_test = std::move(test);
    m_path = QFile::decodeName(QByteArray::fromStdString(m_test->Path()));
    m_outlinePane->SetTestPath(m_path);
    LoadText(m_test->Text());
    m_form->setText(FormOf(*m_test));
    WatchFile();
    UpdateTitle();
    UpdateActions();
}

bool EditorWindow::WriteTo(const QString& path) {
    if (!m_test) return false;
    // What is typed in a form and not yet in the text goes with the save.
    m_outlinePane->CommitPendingText();
    std::string error;
    const std::string target = LocalPath(path);
    const bool saved = target == m_test->Path() ? m_test->Save(m_text, error)
                                                : m_test->SaveAs(target, m_text, error);
    if (!saved) {
        MessageBox::ShowPlain(
            QStringLiteral("Тест не сохранён: %1").arg(QString::fromStdString(error)), this);
        return false;
    }
    if (m_path != path) {
        m_watcher.removePath(m_path);
        m_path = QFile::decodeName(QByteArray::fromStdString(m_test->Path()));
        m_outlinePane->SetTestPath(m_path);
    }
    m_source->document()->setModified(false);
    WatchFile();
    UpdateTitle();
    UpdateActions();
    statusBar()->showMessage(QStringLiteral("Тест сохранён"), 4000);
    return true;
}

void EditorWindow::OnFileChangedOnDisk() {
    WatchFile();
    if (m_askingReload || !m_test || !m_test->ChangedOnDisk()) return;
    m_askingReload = true;
    const QString text =
        IsModified()
            ? QStringLiteral(
                  "Файл теста изменён другой программой. Загрузить его заново? "
                  "Изменения, сделанные здесь, будут потеряны.")
            : QStringLiteral("Файл теста изменён другой программой. Загрузить его заново?");
    const bool reload =
        QFileInfo::exists(m_path) && MessageBox::Ask(this, text, QMessageBox::Yes | QMessageBox::No,
                                                     QMessageBox::Yes) == QMessageBox::Yes;
    m_askingReload = false;
    if (!reload) return;
    m_source->document()->setModified(false);
    OpenFile(m_path);
}

void EditorWindow::ShowHelp() {
    if (!m_help) m_help = std::make_unique<HelpWindow>();
    if (!m_help->ShowPage(QStringLiteral("editor.htm"))) {
        MessageBox::ShowPlain(QStringLiteral("Не найдена справка: help/editor.htm"), this);
    }
}

void EditorWindow::WatchFile() {
    if (m_path.isEmpty()) return;
    // A file replaced by a rename is a new file to the watcher: it is watched again.
    if (!m_watcher.files().contains(m_path)) m_watcher.addPath(m_path);
}

}  // namespace ardo
