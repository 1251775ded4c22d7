#pragma once

#include <QDialog>

#include "authoring/Finding.h"

class QListWidget;

namespace ardo {

// The checker's findings for one test: a list the teacher reads (line, column, what is
// wrong and how to mend it, each on its own row) and can copy, all or the selected rows,
// in the form ardo-tool check prints.
class FindingsWindow : public QDialog {
    Q_OBJECT

public:
    FindingsWindow(const QString& testTitle, const Findings& findings, QWidget* parent = nullptr);

    // The rows as text, one finding a line: the selected ones, or all when none is.
    QString CopiedText() const;

public slots:
    void CopyToClipboard();

private:
    QListWidget* m_list = nullptr;
    Findings m_findings;
};

}  // namespace ardo
