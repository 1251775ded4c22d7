#include "shell/authoring/EditorPreview.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWebEnginePage>

#include "assessment/PreviewPage.h"
#include "shell/testwindow/CWebBrowser2.h"

namespace ardo {

EditorPreview::EditorPreview(QWidget* parent) : QWidget(parent), m_view(new CWebBrowser2(this)) {
    setObjectName(QStringLiteral("editorPreview"));
    m_view->setObjectName(QStringLiteral("previewView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The preview is to be looked at: its submit button, its links and anything its
    // script starts stay where they are.
    m_view->SetBeforeNavigate2([this](const std::string& url, bool& cancel) {
        cancel = url != QUrl::fromLocalFile(PagePath()).toEncoded().toStdString();
    });
    connect(m_view, &CWebBrowser2::DocumentComplete, this, &EditorPreview::OnLoaded);
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &EditorPreview::Redraw);
}

EditorPreview::~EditorPreview() = default;

QString EditorPreview::PagePath() const {
    return m_folder.filePath(QStringLiteral("preview.htm"));
}

void EditorPreview::Show(std::string text, std::string testPath, int division, int question) {
    m_text = std::move(text);
    m_testPath = std::move(testPath);
    m_division = division;
    m_question = question;
    m_pending = true;
    if (m_active) m_pause.start();
}

void EditorPreview::SetActive(bool active) {
    m_active = active;
    if (!active) {
        m_pause.stop();
    } else if (m_pending) {
        Redraw();
    }
}

void EditorPreview::Redraw() {
    m_pause.stop();
    m_pending = false;
    const std::string folder =
        m_testPath.empty()
            ? std::string()
            : QFile::encodeName(QFileInfo(QFile::decodeName(QByteArray::fromStdString(m_testPath)))
                                    .absolutePath())
                  .toStdString();
    const std::string page = PreviewPage(
        m_text, folder, QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
        {m_division, m_question});
    QSaveFile file(PagePath());
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(page.data(), static_cast<qint64>(page.size()));
    if (!file.commit()) return;

    // The same part drawn again after an edit stays where the teacher had scrolled to.
    const bool samePart = m_division == m_shownDivision && m_question == m_shownQuestion;
    m_keepScroll = samePart ? m_view->page()->scrollPosition() : QPointF();
    m_shownDivision = m_division;
    m_shownQuestion = m_question;
    ++m_redraws;
    m_view->Navigate(QUrl::fromLocalFile(PagePath()));
}

void EditorPreview::OnLoaded(bool) {
    if (!m_keepScroll.isNull()) {
        m_view->page()->runJavaScript(
            QStringLiteral("window.scrollTo(%1, %2);").arg(m_keepScroll.x()).arg(m_keepScroll.y()));
    }
    emit Redrawn();
}

}  // namespace ardo
