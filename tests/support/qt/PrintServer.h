#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace ardo {

// A private CUPS for the tests that print to a printer: cupsd on a socket in a temporary
// folder with one printer, the default, whose jobs are kept in a file exactly as CUPS
// receives them. While it runs, CUPS_SERVER names its socket, so the print dialog and lp
// of this process and its children use it and no other. Stopped when the object goes.
class PrintServer {
public:
    PrintServer() = default;
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    // Starts cupsd and adds the printer; false, with Why() telling, when CUPS is not
    // installed or does not come up.
    bool Start(const QString& printerName);
    QString Why() const { return m_why; }
    // The printer takes no more jobs, as a printer out of service.
    bool RejectJobs();
    // Where the printer puts the job it received.
    QString JobFile() const { return m_folder.filePath(QStringLiteral("out/job")); }

private:
    bool Write(const QString& relative, const QByteArray& content) const;
    bool RunTool(const QString& tool, const QStringList& arguments);

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_daemon;
    QByteArray m_previousServer;
    QString m_printerName;
    QString m_why;
};

}  // namespace ardo
