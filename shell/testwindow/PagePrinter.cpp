#include "shell/testwindow/PagePrinter.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QWebEnginePage>

#include "shell/common/MessageBox.h"

namespace ardo {

namespace {

// What a printer's job takes from the dialog beyond the page layout, as options of the
// printing system's lp command.
QStringList PrinterOptions(const QPrinter& printer) {
    QStringList options{QStringLiteral("-n"), QString::number(printer.copyCount())};
    switch (printer.duplex()) {
        case QPrinter::DuplexNone:
            options << QStringLiteral("-o") << QStringLiteral("sides=one-sided");
            break;
        case QPrinter::DuplexLongSide:
            options << QStringLiteral("-o") << QStringLiteral("sides=two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            options << QStringLiteral("-o") << QStringLiteral("sides=two-sided-short-edge");
            break;
        case QPrinter::DuplexAuto:
            break;
    }
    if (printer.collateCopies()) options << QStringLiteral("-o") << QStringLiteral("collate=true");
    return options;
}

}  // namespace

PagePrinter::PagePrinter(QWebEnginePage* page, QWidget* dialogParent)
    : QObject(dialogParent), m_page(nullptr), m_dialogParent(dialogParent) {
    SetPage(page);
}

void PagePrinter::SetPage(QWebEnginePage* page) {
    if (m_printing || page == m_page) return;
    if (m_page != nullptr) disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    connect(m_page, &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString& path, bool ok) {
                Finish(ok, QStringLiteral("Не удалось записать файл %1.\nПроверьте, что папка "
                                          "существует и в неё можно писать.")
                               .arg(path));
            });
}

PagePrinter::~PagePrinter() = default;

void PagePrinter::Print(const QString& suggestedPdf) {
    if (m_printing) return;
    QPrinter printer(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) printer.setOutputFileName(suggestedPdf);
    QPrintDialog dialog(&printer, m_dialogParent);
    if (dialog.exec() != QDialog::Accepted) return;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (toFile && m_targetCheck && !m_targetCheck(printer.outputFileName())) return;
    m_printing = true;
    if (toFile) {
        m_page->printToPdf(printer.outputFileName(), printer.pageLayout(), printer.pageRanges());
    } else {
        PrintToPrinter(printer);
    }
}

void PagePrinter::PrintToPrinter(const QPrinter& printer) {
    m_printerName = printer.printerName();
    m_printerOptions = PrinterOptions(printer);
    m_page->printToPdf([this](const QByteArray& pdf) { SendToPrinter(pdf); }, printer.pageLayout(),
                       printer.pageRanges());
}

void PagePrinter::SendToPrinter(const QByteArray& pdf) {
    const QString failed =
        QStringLiteral("Не удалось отправить страницу на принтер «%1».\n").arg(m_printerName);
    if (pdf.isEmpty()) {
        Finish(false, failed + QStringLiteral("Страница не подготовлена к печати."));
        return;
    }
    m_spoolFile = new QTemporaryFile(this);
    if (!m_spoolFile->open() || m_spoolFile->write(pdf) != pdf.size() || !m_spoolFile->flush()) {
        Finish(false, failed + QStringLiteral("Нет места во временной папке."));
        return;
    }
    // The printer's name comes from the printing system itself, and the arguments go to lp
    // as they are, without a shell.
    m_submission = new QProcess(this);
    m_submission->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_submission, &QProcess::finished, this,
            [this, failed](int code, QProcess::ExitStatus status) {
                const QString output = QString::fromLocal8Bit(m_submission->readAll()).trimmed();
                Finish(status == QProcess::NormalExit && code == 0, failed + output);
            });
    connect(
        m_submission, &QProcess::errorOccurred, this, [this, failed](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart) return;
            Finish(false,
                   failed + QStringLiteral("Не найдена программа печати lp (пакет cups-client)."));
        });
    m_submission->start(QStringLiteral("lp"),
                        QStringList{QStringLiteral("-d"), m_printerName} + m_printerOptions +
                            QStringList{QStringLiteral("--"), m_spoolFile->fileName()});
}

void PagePrinter::Finish(bool ok, const QString& problem) {
    if (!m_printing) return;
    m_printing = false;
    if (m_submission) m_submission->deleteLater();
    if (m_spoolFile) m_spoolFile->deleteLater();
    m_submission = nullptr;
    m_spoolFile = nullptr;
    if (!ok) MessageBox::ShowPlain(problem, m_dialogParent);
    emit Finished(ok);
}

}  // namespace ardo
