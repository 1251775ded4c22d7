#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QPrinter;
class QProcess;
class QTemporaryFile;
class QWebEnginePage;
class QWidget;

namespace ardo {

// Prints a page through the print dialog. The engine itself makes a PDF of the page, its
// text as text and its figures drawn, which goes into the file chosen in the dialog or, for
// a printer, to the printing system as it is (CUPS takes a PDF and renders it for the
// printer). Printing through QPrinter instead made every sheet a 1200-dpi picture without
// text: a two-page list became a 10 MB file.
class PagePrinter : public QObject {
    Q_OBJECT

public:
    PagePrinter(QWebEnginePage* page, QWidget* dialogParent);
    ~PagePrinter() override;
    // The page printed from now on; not while a job is under way.
    void SetPage(QWebEnginePage* page);

    // The print dialog, then the page printed as chosen. With no printer the dialog prints
    // to a PDF file, suggestedPdf unless the user names another. Nothing happens while an
    // earlier job is still under way.
    void Print(const QString& suggestedPdf);
    // Asked before a PDF file is written: whether it may be written there (a refusal has
    // been told already). Without one, anywhere.
    void SetTargetCheck(std::function<bool(const QString& path)> check) {
        m_targetCheck = std::move(check);
    }
    bool IsPrinting() const { return m_printing; }

signals:
    // A job has ended: the file written or the job handed to the printing system.
    void Finished(bool ok);

private:
    void PrintToPrinter(const QPrinter& printer);
    void SendToPrinter(const QByteArray& pdf);
    void Finish(bool ok, const QString& problem = QString());

    QWebEnginePage* m_page;
    QWidget* m_dialogParent;
    std::function<bool(const QString& path)> m_targetCheck;
    bool m_printing = false;
    // The job's printer and what the dialog set for it beyond the page layout.
    QString m_printerName;
    QStringList m_printerOptions;
    QTemporaryFile* m_spoolFile = nullptr;
    QProcess* m_submission = nullptr;
};

}  // namespace ardo
