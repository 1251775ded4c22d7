#include "shell/common/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "shell/common/Icons.h"

namespace ardo {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Тарволин — справка"));
    setWindowIcon(Icons::Application());
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("helpView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(900, 700);
}

QString HelpWindow::IndexPath() {
    const QString relative = QStringLiteral("help/index.htm");
    for (const QString& folder : {QDir::currentPath(), QCoreApplication::applicationDirPath()}) {
        const QFileInfo index(QDir(folder).filePath(relative));
        if (index.isFile()) return index.absoluteFilePath();
    }
    return {};
}

bool HelpWindow::ShowIndex() {
    return ShowPage(QStringLiteral("index.htm"));
}

bool HelpWindow::ShowPage(const QString& name) {
    const QString index = IndexPath();
    if (index.isEmpty()) return false;
    const QFileInfo page(QFileInfo(index).dir().filePath(name));
    if (!page.isFile()) return false;
    m_view->load(QUrl::fromLocalFile(page.absoluteFilePath()));
    showMaximized();
    raise();
    activateWindow();
    return true;
}

}  // namespace ardo
