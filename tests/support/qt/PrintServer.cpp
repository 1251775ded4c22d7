#include "tests/support/qt/PrintServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "tests/support/qt/Wait.h"

namespace ardo {

namespace {

// The printer's device: writes what CUPS hands it to the file its URI names. Run with no
// arguments, it tells CUPS what it offers.
constexpr char kCaptureBackend[] =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'file capture \"Capture\" \"Capture\"'; exit 0; fi\n"
    "out=\"${DEVICE_URI#capture:}\"\n"
    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n";

}  // namespace

PrintServer::~PrintServer() {
    if (m_daemon) {
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(5000)) {
            m_daemon->kill();
            m_daemon->waitForFinished();
        }
        if (m_previousServer.isEmpty()) {
            qunsetenv("CUPS_SERVER");
        } else {
            qputenv("CUPS_SERVER", m_previousServer);
        }
    }
}

bool PrintServer::Write(const QString& relative, const QByteArray& content) const {
    const QString path = m_folder.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

bool PrintServer::RunTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (process.waitForFinished(kBusyMachineTimeout) &&
        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        return true;
    }
    m_why = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
    return false;
}

bool PrintServer::Start(const QString& printerName) {
    const QStringList systemPrograms{QStringLiteral("/usr/sbin")};
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), systemPrograms);
    const QString lpadmin =
        QStandardPaths::findExecutable(QStringLiteral("lpadmin"), systemPrograms);
    if (cupsd.isEmpty() || lpadmin.isEmpty()) {
        m_why = QStringLiteral("CUPS (cups-daemon, cups-client) is not installed");
        return false;
    }
    const QString root = m_folder.path();
    const QByteArray rootBytes = QFile::encodeName(root);
    const QString socket = m_folder.filePath(QStringLiteral("cups.sock"));
    bool written =
        Write(QStringLiteral("etc/cupsd.conf"),
              "Listen " + QFile::encodeName(socket) +
                  "\nLogLevel warn\nWebInterface No\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                  "  </Limit>\n</Policy>\n");
    // The daemon's own programs come from the system, the printer's device from here.
    written = written &&
              Write(QStringLiteral("etc/cups-files.conf"),
                    "ServerRoot " + rootBytes + "/etc\nServerBin " + rootBytes +
                        "/bin\nRequestRoot " + rootBytes + "/spool\nTempDir " + rootBytes +
                        "/tmp\nCacheDir " + rootBytes + "/cache\nStateDir " + rootBytes +
                        "/state\nErrorLog " + rootBytes + "/log/error_log\nAccessLog " + rootBytes +
                        "/log/access_log\nPageLog " + rootBytes + "/log/page_log\n");
    written = written && Write(QStringLiteral("bin/backend/capture"), kCaptureBackend);
    if (!written) {
        m_why = QStringLiteral("cannot write the configuration under ") + root;
        return false;
    }
    QFile::setPermissions(m_folder.filePath(QStringLiteral("bin/backend/capture")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* folder : {"spool", "tmp", "cache", "state", "log", "out"}) {
        QDir().mkpath(m_folder.filePath(QLatin1String(folder)));
    }
    for (const char* part : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"}) {
        const QString system = QStringLiteral("/usr/lib/cups/") + QLatin1String(part);
        if (QFileInfo::exists(system)) {
            QFile::link(system, m_folder.filePath(QStringLiteral("bin/") + QLatin1String(part)));
        }
    }

    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon->setStandardOutputFile(QProcess::nullDevice());
    m_daemon->start(cupsd,
                    {QStringLiteral("-f"), QStringLiteral("-c"),
                     m_folder.filePath(QStringLiteral("etc/cupsd.conf")), QStringLiteral("-s"),
                     m_folder.filePath(QStringLiteral("etc/cups-files.conf"))});
    if (!m_daemon->waitForStarted() ||
        !WaitUntil([&] { return QFileInfo::exists(socket); }, kBusyMachineTimeout)) {
        m_why = QStringLiteral("cupsd did not come up");
        return false;
    }
    m_printerName = printerName;
    m_previousServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    return RunTool(lpadmin, {QStringLiteral("-p"), printerName, QStringLiteral("-E"),
                             QStringLiteral("-v"), QStringLiteral("capture:") + JobFile()}) &&
           RunTool(lpadmin, {QStringLiteral("-d"), printerName});
}

bool PrintServer::RejectJobs() {
    return RunTool(
        QStandardPaths::findExecutable(QStringLiteral("cupsreject"), {QStringLiteral("/usr/sbin")}),
        {m_printerName});
}

}  // namespace ardo
