#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace ardo {

// A private X desktop for the tests that need what only a window manager does (minimise,
// close from outside, maximise): Xvfb on a display of its own with openbox on it, both
// stopped when the object goes. The X tools (xdotool, wmctrl, xprop) drive it as a user's
// task bar and mouse would.
class DesktopSession {
public:
    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts the server and the window manager; false, with Why() telling, when a program
    // is missing or does not come up.
    bool Start();
    // Start() for the test program itself, called before its QApplication is made: Qt is
    // pointed at this desktop, or, when there is none, the reason is printed and Qt draws
    // offscreen, so that the tests that need the desktop skip and the rest still run.
    bool StartForThisProcess();
    QString Display() const { return m_display; }
    QString Why() const { return m_why; }

    // The environment of a program shown on this desktop.
    QProcessEnvironment Environment() const;
    // Runs an X tool on this desktop and returns its standard output, trimmed; empty when
    // it failed.
    QString Run(const QString& tool, const QStringList& arguments) const;

    // The visible top-level windows of a process, by the window manager's list.
    QStringList WindowsOf(qint64 pid) const;
    QString TitleOf(const QString& window) const;
    // The window manager's state atoms of a window (_NET_WM_STATE_HIDDEN, ..._MAXIMIZED_VERT).
    QStringList StateOf(const QString& window) const;
    QString ActiveWindow() const;
    // The borders the window manager draws around a window, left, right, top (the title
    // bar) and bottom; empty until it has framed the window.
    QList<int> FrameOf(const QString& window) const;

private:
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_display;
    QString m_why;
};

}  // namespace ardo
