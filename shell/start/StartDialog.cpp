#include "shell/start/StartDialog.h"
#include "shell/common/ProgramFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListView>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "authoring/TestChecker.h"
#include "catalogue/NamesList.h"
#include "catalogue/StartRequest.h"
#include "documents/RequestProtocol.h"
#include "documents/TestSource.h"
#include "platform/FileOpening.h"
#include "shell/authoring/EditorWindow.h"
#include "shell/authoring/FindingsWindow.h"
#include "shell/authoring/PasswordDialog.h"
#include "shell/authoring/TestPassword.h"
#include "shell/common/Cp1251Text.h"
#include "shell/common/FileDialog.h"
#include "shell/common/HelpWindow.h"
#include "shell/common/Icons.h"
#include "shell/common/MessageBox.h"
#include "shell/common/ProgramVersion.h"
#include "shell/results/ResultsWindow.h"
#include "shell/results/ServerUploader.h"
#include "shell/start/AboutDialog.h"
#include "shell/start/CatalogueScan.h"
#include "shell/start/ProgramPicture.h"
#include "shell/start/SplashDialog.h"
#include "shell/start/TestFolderWatch.h"
#include "shell/start/TestListModel.h"
#include "shell/testwindow/CWebBrowser2.h"

namespace ardo {

namespace {

// The dialog's client area and its controls, from the dialog units of the classic layout
// (a unit is 1.5 pixels across and 1.625 down in an 8-point font).
constexpr QSize kClientSize(480, 219);
constexpr QRect kLogoRect(4, 4, 468, 60);
constexpr QRect kGroupRect(4, 71, 468, 107);
constexpr QRect kTestLabelRect(10, 84, 444, 16);
constexpr QRect kTestBoxRect(10, 102, 429, 24);
constexpr QRect kBrowseRect(444, 102, 22, 24);
constexpr QRect kNameLabelRect(10, 129, 450, 16);
constexpr QRect kNameBoxRect(10, 147, 456, 24);
constexpr QRect kStartRect(4, 185, 472, 28);

// How often the splash's bar moves while the catalogue is read: 25 times a second look
// smooth, and drawing it more often would cost more than reading a thousand tests.
constexpr std::chrono::milliseconds kProgressInterval(40);

const QString kNoTestSelected = QStringLiteral("Необходимо выбрать тему теста !!!!");
const QString kNoName = QStringLiteral("Необходимо ввести Фамилию Имя Отчество !!!!");
const QString kCannotOpen = QStringLiteral("Файл не обнаружен либо не может быть открыт");
// The teacher's windows, as a refusal names them.
const QString kQuestionListWindow = QStringLiteral("Список вопросов");
const QString kResultsWindow = QStringLiteral("Результаты");

// The built-in logo, shown when "logo/lgb" is missing.
QPixmap DrawnLogo() {
    QPixmap pixmap(kLogoRect.size());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, pixmap.width(), 0);
    band.setColorAt(0.0, QColor(0x1f, 0x4e, 0x8c));
    band.setColorAt(1.0, QColor(0x4f, 0x8f, 0xd6));
    painter.fillRect(pixmap.rect(), band);
    painter.drawPixmap(12, 6, Icons::Application().pixmap(48, 48));
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(72, 0, pixmap.width() - 84, pixmap.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Тарволин"));
    font.setPixelSize(13);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(72, 0, pixmap.width() - 84, pixmap.height() - 6),
                     Qt::AlignBottom | Qt::AlignRight, QStringLiteral("тестирование знаний"));
    return pixmap;
}

}  // namespace

StartDialog::StartDialog(const std::string& modulePath, const std::string& commandLine,
                         SplashDialog* splash, QWidget* parent)
    : QDialog(parent), m_modulePath(modulePath), m_commandLine(commandLine), m_splash(splash) {
    setObjectName(QStringLiteral("startDialog"));
    setWindowTitle(ProgramTitle());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    CreateControls();
    CreateMenu();
}

StartDialog::~StartDialog() = default;

BrowserDialog& StartDialog::Browser() {
    if (!m_browserDialog) {
        m_browserDialog = std::make_unique<BrowserDialog>(m_modulePath, &Uploader());
        m_browserDialog->SetMainWindow(this);
        m_browserDialog->SetExamMode(m_examFullScreen, m_examRecordFocus);
        m_browserDialog->SetKeyboardAnswering(m_keyboardAnswering);
        m_browserDialog->hide();
    }
    return *m_browserDialog;
}

void StartDialog::SetKeyboardAnswering(bool keyboard) {
    m_keyboardAnswering = keyboard;
    if (m_browserDialog) m_browserDialog->SetKeyboardAnswering(keyboard);
}

void StartDialog::SetResultsServer(std::string server) {
    m_resultsServer = std::move(server);
}

ServerUploader& StartDialog::Uploader() {
    if (!m_uploader) {
        m_uploader = std::make_unique<ServerUploader>(m_resultsServer);
        connect(m_uploader.get(), &ServerUploader::Pushed, this, &StartDialog::ShowSpoolStatus);
    }
    return *m_uploader;
}

void StartDialog::ShowSpoolStatus() {
    const QString text = QString::fromStdString(Uploader().LastReport().ServerProblem());
    m_spoolStatus->setToolTip(text);
    m_spoolStatus->setText(m_spoolStatus->fontMetrics().elidedText(
        text, Qt::ElideRight, m_spoolStatus->contentsRect().width()));
    m_spoolStatus->setVisible(!text.isEmpty());
}

void StartDialog::ShowFolderWarning() {
    QStringList open;
    for (const std::string& folder : m_testFolders) {
        if (LetsOthersReplaceFiles(folder)) open << QString::fromStdString(folder);
    }
    const QString text = open.isEmpty()
                             ? QString()
                             : QStringLiteral(
                                   "В папке «%1» другие учётные записи могут заменить чужие файлы, "
                                   "журнал тоже: задайте ей бит sticky (chmod +t).")
                                   .arg(open.join(QStringLiteral("», «")));
    m_folderWarning->setToolTip(text);
    m_folderWarning->setText(text);
    // The exam's pupils are not the ones to act on it.
    m_folderWarning->setVisible(!text.isEmpty() && !IsExamMode());
}

void StartDialog::SetExamMode(bool fullScreen, bool recordFocus) {
    m_examFullScreen = fullScreen;
    m_examRecordFocus = recordFocus;
    if (m_browserDialog) m_browserDialog->SetExamMode(fullScreen, recordFocus);
    ApplyExamMode();
}

void StartDialog::ApplyExamMode() {
    const bool exam = IsExamMode();
    for (const char* name : {"actionOpen", "actionQuestionList", "actionCheckTest", "actionResults",
                             "actionCreateTest", "actionEditor", "actionEditTest"}) {
        if (auto* action = findChild<QAction*>(QLatin1String(name))) action->setVisible(!exam);
    }
    m_browseButton->setVisible(!exam);
    // A kiosk gives its one window the whole screen: the controls keep to its middle
    // instead of its top left corner. Elsewhere the dialog keeps its own size.
    layout()->setSizeConstraint(exam ? QLayout::SetMinimumSize : QLayout::SetFixedSize);
    if (QWidget* client = findChild<QWidget*>(QStringLiteral("client"))) {
        layout()->setAlignment(client, exam ? Qt::AlignCenter : Qt::Alignment());
    }
}

bool StartDialog::IsPageOut() const {
    return m_browserDialog && m_browserDialog->State().shown;
}

void StartDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The browser window's engine takes a while to start. It starts once the dialog has
    // been drawn, while the user picks a test and types a name, so that neither the dialog
    // nor the first page waits for it.
    if (!m_browserDialog && !m_browserQueued) {
        m_browserQueued = true;
        QTimer::singleShot(0, this, [this] { Browser(); });
    }
}

void StartDialog::CreateControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kClientSize);

    auto* group = new QGroupBox(client);
    group->setGeometry(kGroupRect);

    m_logo = new QLabel(client);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setGeometry(kLogoRect);
    m_logo->setAlignment(Qt::AlignCenter);

    auto* testLabel = new QLabel(QStringLiteral("Выберите тему теста:"), client);
    testLabel->setGeometry(kTestLabelRect);
    m_testsBox = new QComboBox(client);
    m_testsBox->setObjectName(QStringLiteral("testBox"));
    m_testsBox->setGeometry(kTestBoxRect);
    m_testsBox->setMaxVisibleItems(12);
    // The box shows the catalogue through a model of its own, without an item per test;
    // its list's rows are all one line high, so that opening it measures none of them.
    m_testList = new TestListModel(m_catalogue, m_testsBox);
    m_testsBox->setModel(m_testList);
    if (auto* list = qobject_cast<QListView*>(m_testsBox->view())) list->setUniformItemSizes(true);
    testLabel->setBuddy(m_testsBox);
    // The box tells which file its test is, as each entry of its list does on hover.
    connect(m_testsBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_testsBox->setToolTip(m_testsBox->itemData(index, Qt::ToolTipRole).toString());
    });

    m_browseButton = new QPushButton(QStringLiteral("..."), client);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_browseButton->setGeometry(kBrowseRect);
    m_browseButton->setAutoDefault(false);
    connect(m_browseButton, &QPushButton::clicked, this, &StartDialog::OpenTest);

    auto* nameLabel = new QLabel(QStringLiteral("Введите Фамилию Имя Отчество:"), client);
    nameLabel->setGeometry(kNameLabelRect);
    m_namesBox = new QComboBox(client);
    m_namesBox->setObjectName(QStringLiteral("nameBox"));
    m_namesBox->setGeometry(kNameBoxRect);
    m_namesBox->setEditable(true);
    m_namesBox->setInsertPolicy(QComboBox::NoInsert);
    // No completion from the list: a test-taker who types "Петров" and presses Enter is
    // taken as "Петров", not as the list's "Петрова Анна Сергеевна".
    m_namesBox->setCompleter(nullptr);
    m_namesBox->setMaxVisibleItems(12);
    nameLabel->setBuddy(m_namesBox);

    m_startButton = new QPushButton(QStringLiteral("Начать тестирование"), client);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setGeometry(kStartRect);
    m_startButton->setDefault(true);
    connect(m_startButton, &QPushButton::clicked, this, &StartDialog::StartTesting);

    // One line under the controls, only while there is something to say.
    m_spoolStatus = new QLabel(this);
    m_spoolStatus->setObjectName(QStringLiteral("spoolStatus"));
    m_spoolStatus->setFixedWidth(kClientSize.width());
    m_spoolStatus->setContentsMargins(6, 0, 6, 4);
    m_spoolStatus->hide();
    m_folderWarning = new QLabel(this);
    m_folderWarning->setObjectName(QStringLiteral("folderWarning"));
    m_folderWarning->setFixedWidth(kClientSize.width());
    m_folderWarning->setWordWrap(true);
    m_folderWarning->setContentsMargins(6, 0, 6, 4);
    m_folderWarning->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(client);
    layout->addWidget(m_spoolStatus);
    layout->addWidget(m_folderWarning);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(m_testsBox, m_browseButton);
    setTabOrder(m_browseButton, m_namesBox);
    setTabOrder(m_namesBox, m_startButton);
}

void StartDialog::CreateMenu() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    layout()->setMenuBar(bar);
    auto add = [this](QMenu* menu, const QString& text, const char* name, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&Файл"));
    add(file, QStringLiteral("&Открыть"), "actionOpen", &StartDialog::OpenTest);
    add(file, QStringLiteral("&Создать тест…"), "actionCreateTest", &StartDialog::CreateTest);
    add(file, QStringLiteral("&Выход"), "actionExit", &StartDialog::ExitProgram);

    QMenu* service = bar->addMenu(QStringLiteral("&Сервис"));
    add(service, QStringLiteral("&Начать тестирование"), "actionStart", &StartDialog::StartTesting);
    add(service, QStringLiteral("&Список вопросов"), "actionQuestionList",
        &StartDialog::ShowQuestionList);
    add(service, QStringLiteral("&Журнал"), "actionJournal", &StartDialog::ShowJournal);
    add(service, QStringLiteral("П&роверить тест…"), "actionCheckTest", &StartDialog::CheckTest);
    add(service, QStringLiteral("Р&езультаты…"), "actionResults", &StartDialog::ShowResults);
    service->addSeparator();
    add(service, QStringLiteral("Ре&дактор тестов…"), "actionEditor", &StartDialog::ShowEditor);
    add(service, QStringLiteral("&Изменить тест…"), "actionEditTest", &StartDialog::EditTest);

    QMenu* help = bar->addMenu(QStringLiteral("&Помощь"));
    add(help, QStringLiteral("&About"), "actionAbout", &StartDialog::ShowAbout);
    add(help, QStringLiteral("&Help"), "actionHelp", &StartDialog::ShowHelp)
        ->setShortcut(QKeySequence(Qt::Key_F1));
    // The window menu of the title bar is the window manager's here, so the About entry
    // that it would carry lives in the help menu.
    help->addSeparator();
    add(help, QStringLiteral("&About Ardo..."), "actionAboutArdo", &StartDialog::ShowAbout);
}

void StartDialog::Initialise() {
    if (m_initialised) return;
    setWindowIcon(Icons::Application());
    LoadLogo();

    // A test saved into a test folder from now on is listed without a restart: the folders
    // to watch are listed while the catalogue reads them, and watched once it has.
    if (!m_folderWatch) {
        m_folderWatch = new TestFolderWatch(this);
        m_folderWatch->ListFolders(m_testFolders);
    }
    std::vector<std::string> unavailable;
    const int count = TakeCatalogue(unavailable);
    // The list's rows are made while the names and the watch are set up, which leave the
    // catalogue as it is.
    m_testList->BeginReload();
    LoadNames();
    ShowFolderWarning();
    m_folderWatch->Watch();
    connect(m_folderWatch, &TestFolderWatch::FolderChanged, this, &StartDialog::AddNewTests);
    m_testList->EndReload();
    SelectEntry(count > 0 ? 0 : -1);
    if (m_splash) m_splash->Finish();
    // Once the dialog is up, so that the message stands in front of the list it explains.
    if (!unavailable.empty()) {
        QTimer::singleShot(0, this, [this, unavailable] { ReportUnavailableFolders(unavailable); });
    }
    if (!m_firstStartNotice.isEmpty()) {
        QTimer::singleShot(0, this, [this] { MessageBox::ShowPlain(m_firstStartNotice, this); });
    }
    if (m_commandLine.size() > 3) SelectOrAddTest(m_commandLine, false);

    // What earlier runs left in the spool: results a journal or a results file could not
    // take then, and what a run killed part way through its record left undelivered, go
    // to them now, and to the results server.
    Uploader().DeliverSoon();

    m_initialised = true;
    const std::vector<std::string> received = std::move(m_receivedPaths);
    m_receivedPaths.clear();
    for (const std::string& path : received) SelectOrAddTest(path, false);
    ReportState();
}

int StartDialog::Run() {
    Initialise();
    // The main window runs its own loop until it is left, and blocks no other window, as a
    // modal dialog without an owner does. QDialog::exec would make it application-modal:
    // the browser window, which has no owner either, would then take no click or key
    // while a test page is out in it.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    ShowMainWindow();
    loop.exec(QEventLoop::DialogExec);
    return result();
}

void StartDialog::ShowMainWindow() {
    if (IsExamMode()) {
        showMaximized();
    } else {
        show();
    }
}

void StartDialog::SetCatalogueScan(std::unique_ptr<CatalogueScan> scan,
                                   std::unique_ptr<TestFolderWatch> watch) {
    m_testFolders = scan->Folders();
    m_scan = std::move(scan);
    if (watch) {
        m_folderWatch = watch.release();
        m_folderWatch->setParent(this);
    }
}

int StartDialog::TakeCatalogue(std::vector<std::string>& unavailable) {
    if (!m_scan) m_scan = std::make_unique<CatalogueScan>(m_testFolders);
    // The bar is drawn only while the dialog waits for the scan anyway: a scan that ended
    // while the splash and the dialog were made costs no drawing.
    for (bool ended = m_scan->WaitFor(std::chrono::milliseconds(0)); !ended;
         ended = m_scan->WaitFor(kProgressInterval)) {
        const CatalogueScan::Progress progress = m_scan->Now();
        // Until the folders are listed the bar stays empty.
        if (m_splash && progress.total > 0) m_splash->ShowProgress(progress.done, progress.total);
    }
    m_catalogue = m_scan->Take(unavailable);
    m_scan.reset();
    return m_catalogue.Count();
}

void StartDialog::LoadLogo() {
    const QPixmap logo = ProgramPicture("logo/lgb");
    m_logo->setPixmap(logo.isNull() ? DrawnLogo() : logo);
}

void StartDialog::LoadNames() {
    std::vector<std::string> names =
        ReadNamesList(ProgramFolders::OfThisProgram().ProgramFile("names.lst"));
    std::stable_sort(names.begin(), names.end(), TestCatalogue::TitleLess);
    const QString typed = m_namesBox->currentText();
    for (const std::string& name : names) m_namesBox->addItem(FromCp1251(name));
    m_namesBox->setCurrentIndex(-1);
    m_namesBox->setEditText(typed);
}

void StartDialog::ReportUnavailableFolders(const std::vector<std::string>& folders) {
    // One message for all of them, so a class share that is down costs one click.
    QStringList lines;
    for (const std::string& folder : folders)
        lines << QStringLiteral("Папка с тестами %1 недоступна").arg(FromLocalPath(folder));
    MessageBox::ShowPlain(lines.join(QLatin1Char('\n')), this);
}

void StartDialog::SelectEntry(int position) {
    m_testsBox->setCurrentIndex(position);
    // Set here as well: after the list is read anew the same position may be another file.
    m_testsBox->setToolTip(m_testsBox->currentData(Qt::ToolTipRole).toString());
}

void StartDialog::AddNewTests(const QString& folder) {
    const QVariant selected = m_testsBox->currentData(Qt::UserRole);
    if (m_catalogue.AddNewTests(QFile::encodeName(folder).toStdString()) == 0) return;
    // The new entries fall anywhere in the order: the list is read anew, and the entry
    // that was selected is selected again (the first one when none was).
    m_testList->Reload();
    const int kept = selected.isValid() ? m_testsBox->findData(selected, Qt::UserRole) : -1;
    SelectEntry(std::max(kept, 0));
    ReportState();
}

int StartDialog::SelectedTest() const {
    return m_testsBox->currentIndex();
}

bool StartDialog::SelectOrAddTest(const std::string& path, bool keepUnreadable) {
    const int before = m_catalogue.Count();
    const int position = m_catalogue.SelectOrAddTest(path, keepUnreadable);
    if (position < 0) return false;
    if (m_catalogue.Count() > before) m_testList->InsertRow(position);
    SelectEntry(position);
    ReportState();
    return true;
}

void StartDialog::ReceiveTest(const std::string& path) {
    if (!m_initialised) {
        m_receivedPaths.push_back(path);
        return;
    }
    // The program's window comes to the front, minimised or not: the browser window while
    // a page is out, else this dialog.
    if (IsPageOut()) {
        m_browserDialog->BringUp();
    } else {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
    }
    if (!path.empty()) SelectOrAddTest(path, false);
}

void StartDialog::StartTesting() {
    if (Browser().Browser().Busy()) return;
    m_strName = ToCp1251(m_namesBox->currentText());
    const int selected = SelectedTest();
    if (selected < 0) {
        MessageBox::ShowPlain(kNoTestSelected, this);
        return;
    }
    m_strName = std::string(TestCatalogue::StripLeadingSpace(m_strName));
    if (m_strName.empty()) {
        MessageBox::ShowPlain(kNoName, this);
        return;
    }
    if (!UnlockSealedTest(m_catalogue.PathAt(selected))) return;
    ShowBrowser(BuildStartTestRequest(m_catalogue.PathAt(selected), m_strName));
    m_strName.clear();
    // The next test-taker types a name of their own: one left standing here would put
    // their result in the journal under the previous name.
    m_namesBox->clearEditText();
}

void StartDialog::ShowQuestionList() {
    if (IsExamMode() || Browser().Browser().Busy()) return;
    if (!m_teachers.Admits(kQuestionListWindow, this)) return;
    const int selected = SelectedTest();
    if (selected < 0) {
        MessageBox::ShowPlain(kNoTestSelected, this);
        return;
    }
    const std::string path = m_catalogue.PathAt(selected);
    TestSource test;
    if (!test.Open(path) && !test.IsLocked()) {
        MessageBox::ShowPlain(kCannotOpen, this);
        return;
    }
    // The list can hold the answer key: its password is asked even when this run already
    // holds a sealed test's key for starting it.
    if (!TestPassword::AskFor(test, this)) return;
    test.Close();
    ShowBrowser(BuildQuestionListRequest(path));
}

bool StartDialog::UnlockSealedTest(const std::string& path) {
    TestSource test;
    // What does not open for another reason is the dispatcher's to report.
    if (test.Open(path) || !test.IsLocked()) return true;
    return TestPassword::AskFor(test, this);
}

void StartDialog::ShowJournal() {
    if (Browser().Browser().Busy()) return;
    const int selected = SelectedTest();
    if (selected < 0) {
        MessageBox::ShowPlain(kNoTestSelected, this);
        return;
    }
    // The journal's file is named inside the test, which a sealed test shows only with its key.
    if (!UnlockSealedTest(m_catalogue.PathAt(selected))) return;
    ShowBrowser(BuildJournalRequest(m_catalogue.PathAt(selected)));
}

void StartDialog::CheckTest() {
    if (IsExamMode()) return;
    const int selected = SelectedTest();
    if (selected < 0) {
        MessageBox::ShowPlain(kNoTestSelected, this);
        return;
    }
    // An encoded test is checked in full only for its password; without it the window
    // says what was left out.
    const auto askPassword = [this]() -> std::optional<std::string> {
        PasswordDialog dialog(this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Password();
    };
    const Findings findings = TestChecker().CheckFile(m_catalogue.PathAt(selected), askPassword);
    auto* window = new FindingsWindow(m_testsBox->currentText(), findings, this);
    window->show();
}

void StartDialog::OpenTest() {
    if (IsExamMode()) return;
    const QString path = FileDialog::GetOpenFileName(this, FileDialog::TestFileFilter(),
                                                     QStringLiteral("q"), FileDialog::Place::Tests);
    if (path.isEmpty()) return;
    SelectOrAddTest(QFile::encodeName(path).toStdString(), true);
}

void StartDialog::ShowBrowser(const std::string& address) {
    Browser().Browser().Navigate(address);
    // The browser window takes the foreground, so that the keys go to the page and not to
    // this dialog, where Escape would leave the program.
    Browser().BringUp();
    showMinimized();
}

void StartDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // While a page is out the dialog stays minimised: restoring it brings the browser
    // window up instead.
    if ((change->oldState() & Qt::WindowMinimized) && !isMinimized() && IsPageOut()) {
        QTimer::singleShot(0, this, [this] {
            if (!IsPageOut()) return;
            showMinimized();
            m_browserDialog->BringUp();
        });
    }
}

void StartDialog::ShowResults() {
    if (IsExamMode() || !m_teachers.Admits(kResultsWindow, this)) return;
    if (!m_resultsWindow) {
        m_resultsWindow = std::make_unique<ResultsWindow>(m_testFolders, Uploader());
    }
    m_resultsWindow->show();
    m_resultsWindow->raise();
    m_resultsWindow->activateWindow();
}

EditorWindow* StartDialog::OpenEditor() {
    if (IsExamMode() || !m_teachers.Admits(EditorWindow::Name(), this)) return nullptr;
    if (!m_editorWindow) m_editorWindow = std::make_unique<EditorWindow>();
    m_editorWindow->show();
    m_editorWindow->raise();
    m_editorWindow->activateWindow();
    return m_editorWindow.get();
}

void StartDialog::CreateTest() {
    if (EditorWindow* editor = OpenEditor()) editor->NewTest();
}

void StartDialog::ShowEditor() {
    OpenEditor();
}

void StartDialog::EditTest() {
    if (IsExamMode()) return;
    const int selected = SelectedTest();
    if (selected < 0) {
        MessageBox::ShowPlain(kNoTestSelected, this);
        return;
    }
    if (EditorWindow* editor = OpenEditor()) {
        editor->OpenFile(
            QFile::decodeName(QByteArray::fromStdString(m_catalogue.PathAt(selected))));
    }
}

void StartDialog::ExitProgram() {
    // Leaving the program would lose the answers of a running test, however the dialog is
    // closed (its menu, Escape, a task bar's close of the minimised dialog): refused as
    // the browser window refuses, and the test comes back to the front.
    if (m_browserDialog && m_browserDialog->RefuseWhileTestRuns()) {
        m_browserDialog->BringUp();
        return;
    }
    // A test being edited is not lost with the program: the editor asks about its changes.
    if (m_editorWindow && m_editorWindow->isVisible() && !m_editorWindow->close()) return;
    for (int i = 0; i < m_catalogue.Count(); ++i) {
        std::remove(PageFilePath(m_catalogue.PathAt(i)).c_str());
    }
    QDialog::done(QDialog::Rejected);
}

void StartDialog::reject() {
    ExitProgram();
}

void StartDialog::ShowHelp() {
    if (!m_helpWindow) m_helpWindow = std::make_unique<HelpWindow>();
    if (!m_helpWindow->ShowIndex()) {
        MessageBox::ShowPlain(QStringLiteral("Не найдена справка: help/index.htm"), this);
    }
}

void StartDialog::ShowAbout() {
    AboutDialog about(this);
    about.exec();
}

void StartDialog::ReportState() const {
    const QString report = qEnvironmentVariable("ARDO_STATE_REPORT");
    if (report.isEmpty()) return;
    QSaveFile file(report);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write("selected\t" + QByteArray::number(SelectedTest()) + '\n');
    for (int i = 0; i < m_catalogue.Count(); ++i) {
        file.write(m_testsBox->itemText(i).toUtf8() + '\t' +
                   QByteArray::fromStdString(m_catalogue.PathAt(i)) + '\n');
    }
    file.commit();
}

}  // namespace ardo
