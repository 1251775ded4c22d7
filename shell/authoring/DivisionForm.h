#pragma once

#include <QString>
#include <QWidget>

#include <string>

#include "authoring/TestOutline.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTimer;

namespace ardo {

// The form of a division: how many of its questions a page draws, whether it is skipped,
// and its text (the markup between the division's tag and its first question).
class DivisionForm : public QWidget {
    Q_OBJECT

public:
    explicit DivisionForm(QWidget* parent = nullptr);

    void ShowDivision(int number, const OutlineDivision& division, const std::string& utf8Text);

    // Hands on the division's text now if the teacher changed it since the last time.
    void CommitText();

signals:
    void InquireChanged(int count);
    void SkipChanged(bool skip);
    void TextEdited(const QString& text);

private:
    QLabel* m_heading = nullptr;
    QSpinBox* m_inquire = nullptr;
    QLabel* m_ofCount = nullptr;
    QCheckBox* m_skip = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QTimer* m_textPause = nullptr;
    QString m_shownText;
    int m_questionCount = 0;
    bool m_showing = false;
};

}  // namespace ardo
