#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ardo {

// The encryption tool: turns a plain or version 1.0 test into an encoded one under a new
// password (or, with "надёжное шифрование" ticked, a sealed one), and an encoded or sealed
// one back into plain markup after its password, writing the result to a chosen file,
// which may be the source itself.
class EncryptionDialog : public QDialog {
    Q_OBJECT

public:
    explicit EncryptionDialog(QWidget* parent = nullptr);

    // Paths as operating-system bytes.
    const std::string& SourcePath() const { return m_sourcePath; }
    const std::string& ResultPath() const { return m_resultPath; }

public slots:
    void ChooseSource();
    void ChooseResult();
    void RunAction();

private:
    void ShowPaths();
    void ResetAction();

    QLineEdit* m_sourceEdit = nullptr;
    QLineEdit* m_resultEdit = nullptr;
    QPushButton* m_actionButton = nullptr;
    QCheckBox* m_strongCheck = nullptr;
    std::string m_sourcePath;
    std::string m_resultPath;
};

}  // namespace ardo
