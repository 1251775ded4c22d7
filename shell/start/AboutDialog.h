#pragma once

#include <QDialog>

namespace ardo {

// The About box: the program's icon, name and version.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace ardo
