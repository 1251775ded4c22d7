#include "tests/support/qt/BrowserWindowFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include "catalogue/StartRequest.h"
#include "shell/testwindow/CWebBrowser2.h"
#include "tests/support/qt/ShellTest.h"

namespace ardo {

namespace {

constexpr int kLoadTimeout = kBusyMachineTimeout;

}  // namespace

BrowserWindowFixture::BrowserWindowFixture(ServerUploader* uploader)
    : m_dialog(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(), uploader) {
    m_mainWindow.showMinimized();
    m_dialog.SetMainWindow(&m_mainWindow);
}

bool BrowserWindowFixture::Open(QSize size) {
    if (!WaitForBlankPage(Browser(), kLoadTimeout)) return false;
    m_dialog.resize(size);
    m_dialog.show();
    m_dialog.State().shown = true;
    return true;
}

bool BrowserWindowFixture::StartTest(const QString& testPath, const std::string& name) {
    Browser().Navigate(BuildStartTestRequest(QFile::encodeName(testPath).toStdString(), name));
    return WaitUntilIdleAt(Browser(), QUrl::fromLocalFile(testPath + QStringLiteral(".htm")),
                           kLoadTimeout);
}

}  // namespace ardo
