#include "shell/testwindow/BrowserDialog.h"
#include "shell/common/ProgramFile.h"

#include <QCloseEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QWindow>

#include "assessment/ActionDispatcher.h"
#include "assessment/ActionRequest.h"
#include "assessment/Journal.h"
#include "assessment/RecordFileGuard.h"
#include "shell/common/Cp1251Text.h"
#include "shell/common/Icons.h"
#include "shell/common/MessageBox.h"
#include "shell/common/ProgramVersion.h"
#include "shell/results/ServerUploader.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "shell/testwindow/FocusWatch.h"

namespace ardo {

namespace {

// Height of the strip of buttons and banner above the browser control.
constexpr int kStripHeight = 26;
constexpr QRect kZoomRect(60, 2, 24, 22);

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                         Qt::WindowCloseButtonHint;
// Exam mode's screen for a running test: no frame to move, minimise or close it by, and
// above every other window.
constexpr Qt::WindowFlags kExamFlags =
    Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// The file: URL of a path, every byte of it kept: a path that is no valid UTF-8 (a name
// taken from a Windows-1251 test) still names its file.
QUrl FileUrl(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    const QString name = QFile::decodeName(bytes);
    if (QFile::encodeName(name) == bytes || !bytes.startsWith('/')) {
        return QUrl::fromLocalFile(name);
    }
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

// What a guarded file is, as the refusal names it.
QString GuardedKindText(RecordFileGuard::Kind kind) {
    switch (kind) {
        case RecordFileGuard::Kind::Test:
            return QStringLiteral("файл теста");
        case RecordFileGuard::Kind::Journal:
            return QStringLiteral("журнал теста");
        case RecordFileGuard::Kind::ResultsFile:
            return QStringLiteral("файл результатов теста");
        case RecordFileGuard::Kind::Template:
            return QStringLiteral("шаблон страницы результата теста");
    }
    return {};
}

}  // namespace

BrowserDialog::BrowserDialog(const std::string& modulePath, ServerUploader* uploader,
                             QWidget* parent)
    : QDialog(parent, kWindowFlags),
      m_dispatcher(
          std::make_unique<ActionDispatcher>(*this, modulePath, uploader && uploader->HasServer())),
      m_uploader(uploader),
      m_focusWatch(new FocusWatch(*this, m_dispatcher->State())) {
    m_recordWriter.setMaxThreadCount(1);
    setObjectName(QStringLiteral("browserDialog"));
    setWindowTitle(ProgramTitle());
    setWindowIcon(Icons::Application());
    setSizeGripEnabled(false);
    resize(600, 406);

    CreateButtons();
    CreateBanner();

    m_browser = new CWebBrowser2(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    m_browser->SetModulePath(modulePath);
    m_browser->setGeometry(0, kStripHeight, width(), height() - kStripHeight);
    m_browser->SetBeforeNavigate2(
        [this](const std::string& url, bool& cancel) { OnBeforeNavigate2(url, cancel); });
    connect(m_browser, &CWebBrowser2::DocumentComplete, this, &BrowserDialog::OnDocumentComplete);
    m_browser->SetTargetCheck(
        [this](const QString& path, int command) { return MayWritePageTo(path, command); });
    m_browser->LoadFromResource(CWebBrowser2::kBlankPage);

    // The engine keeps the keys pressed in its page to itself, so the dialog's own Escape
    // handling would never see one once the test-taker has clicked into the page: Escape
    // is a shortcut of the whole window instead.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &BrowserDialog::reject);
    connect(m_focusWatch, &FocusWatch::AbsenceCounted, this, &BrowserDialog::ShowAbsenceNotice);
}

void BrowserDialog::SetKeyboardAnswering(bool keyboard) {
    m_dispatcher->SetKeyboardAnswering(keyboard);
}

void BrowserDialog::SetTrial(bool trial) {
    m_dispatcher->SetTrial(trial);
}

void BrowserDialog::SetExamMode(bool fullScreen, bool recordFocus) {
    m_examFullScreen = fullScreen;
    State().recordFocus = recordFocus;
    m_btnPrint->setVisible(!IsExamMode());
    m_btnSaveAs->setVisible(!IsExamMode());
    // The text size button alone keeps the strip's first place.
    m_btnZoom->move(IsExamMode() ? m_btnPrint->pos() : kZoomRect.topLeft());
}

BrowserDialog::~BrowserDialog() {
    // A record still being written is finished, not lost; its page is no longer shown.
    m_recordWriter.waitForDone();
}

TestWindowState& BrowserDialog::State() {
    return m_dispatcher->State();
}

const TestWindowState& BrowserDialog::State() const {
    return m_dispatcher->State();
}

void BrowserDialog::CreateButtons() {
    struct Button {
        QToolButton** member;
        const char* objectName;
        QRect rect;
        QIcon icon;
        QString toolTip;
        void (BrowserDialog::*command)();
    };
    const Button buttons[] = {
        {&m_btnPrint, "printButton", QRect(2, 2, 22, 22), Icons::Printer(),
         QStringLiteral("Печать"), &BrowserDialog::Print},
        {&m_btnSaveAs, "saveAsButton", QRect(26, 2, 24, 22), Icons::Diskette(),
         QStringLiteral("Сохранить как"), &BrowserDialog::SaveAs},
        {&m_btnZoom, "zoomButton", kZoomRect, Icons::TextSize(), QStringLiteral("Размер шрифта"),
         &BrowserDialog::StepTextSize},
    };
    for (const Button& button : buttons) {
        auto* widget = new QToolButton(this);
        widget->setObjectName(QString::fromLatin1(button.objectName));
        widget->setGeometry(button.rect);
        widget->setIcon(button.icon);
        widget->setIconSize(QSize(18, 18));
        widget->setToolTip(button.toolTip);
        widget->setFocusPolicy(Qt::NoFocus);
        connect(widget, &QToolButton::clicked, this, button.command);
        *button.member = widget;
    }
}

void BrowserDialog::CreateBanner() {
    m_editBanner = new QLineEdit(this);
    m_editBanner->setObjectName(QStringLiteral("bannerEdit"));
    m_editBanner->setGeometry(108, 4, 2000 - 108, 20);
    m_editBanner->setReadOnly(true);
    m_editBanner->setFrame(false);
    m_editBanner->setFocusPolicy(Qt::NoFocus);
    m_editBanner->setStyleSheet(QStringLiteral("background: transparent;"));
    // The banner is the whole file, Windows-1251; no file leaves it empty.
    QFile banner(ProgramFile("logo/lgt"));
    if (banner.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = banner.readAll();
        m_editBanner->setText(FromCp1251(std::string_view(bytes.constData(), bytes.size())));
    }
}

void BrowserDialog::OnBeforeNavigate2(const std::string& url, bool& cancel) {
    if (ActionRequest::IsRequest(url)) {
        if (const auto request = ActionRequest::FromUrl(url);
            request && !request->TestPath().empty()) {
            m_guardedTest = request->TestPath();
        }
    }
    m_focusWatch->CountOngoingAbsence();
    m_dispatcher->BeforeNavigate2(url, cancel);
    // A request may have recorded a result; it goes to the server off the GUI thread.
    if (cancel && m_uploader) m_uploader->PushSoon();
}

void BrowserDialog::PostShowPage(const std::string& pagePath) {
    m_pageToShow = pagePath;
    m_showQueued = true;
    QMetaObject::invokeMethod(this, &BrowserDialog::ShowQueuedPage, Qt::QueuedConnection);
}

void BrowserDialog::ShowQueuedPage() {
    if (!m_showQueued) return;  // shown already, as the window came up
    m_showQueued = false;
    ShowPage();
}

void BrowserDialog::RunInBackground(std::function<void()> work, std::function<void()> done) {
    m_recordWriter.start([this, work = std::move(work), done = std::move(done)] {
        work();
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                done();
                if (m_uploader) m_uploader->PushSoon();
            },
            Qt::QueuedConnection);
    });
}

void BrowserDialog::ShowPage() {
    // A page still loading would swallow the navigation: it waits until the control is idle,
    // and then shows the page asked for last.
    if (m_browser->Busy()) {
        m_showPending = true;
        return;
    }
    UpdateExamScreen();
    m_browser->Navigate(FileUrl(m_pageToShow));
}

void BrowserDialog::UpdateExamScreen() {
    const bool wanted = m_examFullScreen && State().testRunning;
    if (wanted == m_onExamScreen) return;
    m_onExamScreen = wanted;
    if (wanted) {
        // A window not yet shown comes back from the exam as it would have come up.
        m_maximizedBeforeExam = isHidden() ? m_bMaximizeOnShow || m_leftMaximized : isMaximized();
        ChangeWindowFlags(kExamFlags);
        showFullScreen();
        raise();
        activateWindow();
    } else {
        // The result page is shown in the window as it was before the test.
        ChangeWindowFlags(kWindowFlags);
        if (m_maximizedBeforeExam) {
            showMaximized();
        } else {
            showNormal();
        }
    }
}

void BrowserDialog::ChangeWindowFlags(Qt::WindowFlags flags) {
    // QWidget::setWindowFlags would make a new native window: the engine's view would have
    // to be set up in it again, and some platforms no longer activate the window. The
    // window system takes the new flags on the window that is there.
    overrideWindowFlags(flags);
    if (windowHandle()) windowHandle()->setFlags(flags);
}

void BrowserDialog::ShowAbsenceNotice() {
    const QString text = QStringLiteral("Уход из окна теста отмечен. ") +
                         FromCp1251(Journal::FocusAbsenceText(State().focusAbsences));
    // One line over the top corner of the page, replaced at each return; no box to click
    // away. It lies over the page rather than in it, so that nothing on the page moves
    // under the pupil's mouse (a line pushed in at the top moved every answer down), and
    // clicks go through it to the page.
    const QString script =
        QStringLiteral(
            "(function (text) {"
            "  var line = document.getElementById('ardo-absence');"
            "  if (!line) {"
            "    line = document.createElement('div');"
            "    line.id = 'ardo-absence';"
            "    line.style.cssText = 'position:fixed;top:6px;right:6px;z-index:2147483647;"
            "max-width:60%;margin:0;pointer-events:none;background:#FFE9C7;color:#5A3A00;"
            "padding:4px 8px;border:1px solid #D9A441;border-radius:4px;"
            "box-shadow:0 1px 4px rgba(0,0,0,0.3);font:bold 14px sans-serif';"
            "    document.body.insertBefore(line, document.body.firstChild);"
            "  }"
            "  line.textContent = text;"
            "})(%1);")
            .arg(QString::fromUtf8(
                QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1)));
    m_browser->page()->runJavaScript(script);
}

void BrowserDialog::OnDocumentComplete() {
    if (!m_showPending) return;
    m_showPending = false;
    PostShowPage(m_pageToShow);
}

void BrowserDialog::HideBrowser() {
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void BrowserDialog::LoadBlankPage() {
    QMetaObject::invokeMethod(
        this, [this] { m_browser->LoadFromResource(CWebBrowser2::kBlankPage); },
        Qt::QueuedConnection);
}

void BrowserDialog::RestoreMainWindow() {
    QMetaObject::invokeMethod(this, &BrowserDialog::RestoreMainWindowNow, Qt::QueuedConnection);
}

void BrowserDialog::ShowMessage(const std::string& text) {
    QMetaObject::invokeMethod(
        this, [text] { MessageBox::ShowPlain(std::string_view(text)); }, Qt::QueuedConnection);
}

void BrowserDialog::RestoreMainWindowNow() {
    if (!m_mainWindow) return;
    m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void BrowserDialog::Print() {
    if (!IsExamMode() && !m_browser->Busy()) m_browser->ExecWB(CWebBrowser2::kPrint);
}

void BrowserDialog::SaveAs() {
    if (!IsExamMode() && !m_browser->Busy()) m_browser->ExecWB(CWebBrowser2::kSaveAs);
}

bool BrowserDialog::MayWritePageTo(const QString& path, int command) {
    const RecordFileGuard guard =
        m_guardedTest.empty() ? RecordFileGuard() : RecordFileGuard(m_guardedTest);
    const auto refused = guard.Refuses(QFile::encodeName(path).toStdString());
    if (!refused) return true;
    const QString doing = command == CWebBrowser2::kPrint ? QStringLiteral("Напечатать")
                                                          : QStringLiteral("Сохранить");
    MessageBox::ShowPlain(QStringLiteral("«%1» — %2.\n%3 в него страницу нельзя: файл "
                                         "остаётся как есть. Выберите другой файл.")
                              .arg(path, GuardedKindText(refused->kind), doing),
                          this);
    return false;
}

void BrowserDialog::StepTextSize() {
    if (m_browser->Busy()) return;
    ++m_nZoom;
    if (m_nZoom > 4) m_nZoom = 0;
    m_browser->SetTextSize(m_nZoom);
}

void BrowserDialog::reject() {
    CloseUnlessTestRunning();
}

void BrowserDialog::closeEvent(QCloseEvent* event) {
    // The window is never destroyed by a close: it is put away, or it stays.
    event->ignore();
    CloseUnlessTestRunning();
}

bool BrowserDialog::RefuseWhileTestRuns() {
    if (!State().testRunning) return false;
    MessageBox::Show(this, QStringLiteral("Внимание!!!"),
                     QStringLiteral("Вы не можете прервать экзамен!!!\n"
                                    "Нажмите кнопку \"Готово\" для завершения."),
                     QMessageBox::NoIcon);
    return true;
}

void BrowserDialog::CloseUnlessTestRunning() {
    if (!RefuseWhileTestRuns()) HideAndRestoreMainWindow();
}

void BrowserDialog::HideAndRestoreMainWindow() {
    hide();
    State().shown = false;
    m_browser->LoadFromResource(CWebBrowser2::kBlankPage);
    RestoreMainWindowNow();
}

void BrowserDialog::BringUp() {
    if (isHidden() || isMinimized()) {
        // Maximised the first time; afterwards as the user last left it, so that a window
        // put away and shown again for the next test does not fall back to its first size.
        if (m_bMaximizeOnShow) {
            m_leftMaximized = true;
            m_bMaximizeOnShow = false;
        }
        if (m_leftMaximized) {
            showMaximized();
        } else {
            showNormal();
        }
    }
    raise();
    activateWindow();
    State().shown = true;
    // The request just made (the start dialog's) is answered, and the page it writes starts
    // loading, before the window is first painted: that painting holds the GUI thread a
    // while, and the engine would get to the request and the page only after it.
    m_browser->AnswerPendingNavigation();
    ShowQueuedPage();
}

void BrowserDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const QSize size = event->size();
    if (size.height() >= kStripHeight) {
        m_browser->setGeometry(0, kStripHeight, size.width(), size.height() - kStripHeight);
    }
}

void BrowserDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // A minimised browser window leaves the screen and the task bar; the start dialog
    // brings it back.
    if (isMinimized()) {
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    } else if (!isFullScreen()) {  // the exam's full screen is not the user's choice
        m_leftMaximized = isMaximized();
    }
}

}  // namespace ardo
