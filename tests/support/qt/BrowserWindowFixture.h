#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <string>

#include "shell/testwindow/BrowserDialog.h"

namespace ardo {

class CWebBrowser2;
class ServerUploader;

// The browser window as the start dialog leaves it when it sends a request: shown over a
// minimised stand-in for the main window, on its blank page, marked in use. The test
// program's own file stands for the program file that the pages' res URLs name.
class BrowserWindowFixture {
public:
    // uploader: the spool's courier that takes the results to a results server; none by
    // default, as when the settings name no server.
    explicit BrowserWindowFixture(ServerUploader* uploader = nullptr);

    // Waits for the blank page, then shows the window at the size. False when the blank
    // page did not come.
    bool Open(QSize size = QSize(800, 600));
    // Sends the start request for the test and the name (Windows-1251) and waits until the
    // test page is up and the control idle.
    bool StartTest(const QString& testPath, const std::string& name);

    BrowserDialog& Dialog() { return m_dialog; }
    CWebBrowser2& Browser() { return m_dialog.Browser(); }
    QWidget& MainWindow() { return m_mainWindow; }

private:
    QWidget m_mainWindow;
    BrowserDialog m_dialog;
};

}  // namespace ardo
