#include "tests/support/qt/DesktopSession.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <QtGlobal>

namespace ardo {

namespace {

// The X server and the window manager come up in well under a second on a quiet machine;
// a busy one that others share takes many times longer.
constexpr int kStartTimeout = 60000;

void Stop(std::unique_ptr<QProcess>& process) {
    if (!process) return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished();
    }
    process.reset();
}

}  // namespace

DesktopSession::~DesktopSession() {
    Stop(m_windowManager);
    Stop(m_server);
}

bool DesktopSession::Start() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl", "xprop"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            m_why = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            return false;
        }
    }
    // The server picks a free display itself and writes its number to standard output.
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x800x24")});
    // No event loop runs yet: the waits block.
    QByteArray number;
    while (!number.contains('\n') && m_server->waitForReadyRead(kStartTimeout)) {
        number += m_server->readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_why = QStringLiteral("Xvfb did not start: ") +
                QString::fromLocal8Bit(m_server->readAllStandardError());
        return false;
    }
    m_display = u':' + QString::fromLatin1(number.trimmed());

    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(Environment());
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    const QDeadlineTimer deadline(kStartTimeout);
    bool managed = false;
    while (!managed && !deadline.hasExpired()) {
        managed = Run(QStringLiteral("xprop"),
                      {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                      .contains(QLatin1String("window id"));
        if (!managed) QThread::msleep(10);
    }
    if (!managed) {
        m_why = m_windowManager->state() == QProcess::NotRunning
                    ? QStringLiteral("openbox ended with %1 before it came up")
                          .arg(m_windowManager->exitCode())
                    : QStringLiteral("openbox runs but did not come up on %1").arg(m_display);
        return false;
    }
    return true;
}

bool DesktopSession::StartForThisProcess() {
    if (!Start()) {
        qWarning("No desktop: %s", qPrintable(m_why));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return false;
    }
    qputenv("DISPLAY", m_display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    return true;
}

QProcessEnvironment DesktopSession::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

QString DesktopSession::Run(const QString& tool, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(tool, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList DesktopSession::WindowsOf(qint64 pid) const {
    // wmctrl lists the managed windows that are mapped or minimised: id, desktop, pid, ...
    QStringList windows;
    const QStringList lines =
        Run(QStringLiteral("wmctrl"), {QStringLiteral("-lp")}).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() >= 3 && fields[2].toLongLong() == pid) {
            windows.append(QString::number(fields[0].toULongLong(nullptr, 16)));
        }
    }
    return windows;
}

QString DesktopSession::TitleOf(const QString& window) const {
    return Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
}

QStringList DesktopSession::StateOf(const QString& window) const {
    const QString line = Run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) return {};
    QStringList atoms = line.mid(equals + 1).split(u',', Qt::SkipEmptyParts);
    for (QString& atom : atoms) atom = atom.trimmed();
    return atoms;
}

QList<int> DesktopSession::FrameOf(const QString& window) const {
    const QString line = Run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) return {};
    QList<int> extents;
    for (const QString& number : line.mid(equals + 1).split(u',')) {
        extents.append(number.trimmed().toInt());
    }
    return extents.size() == 4 ? extents : QList<int>();
}

QString DesktopSession::ActiveWindow() const {
    return Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
}

}  // namespace ardo
