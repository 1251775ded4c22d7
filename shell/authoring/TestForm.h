#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "authoring/TestOutline.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace ardo {

// The form of the test as a whole: its title, its marks (the text of each and the least
// total that earns it, in points or in percentages of the maximum), the journal file, the
// result page's template and the time limit.
class TestForm : public QWidget {
    Q_OBJECT

public:
    explicit TestForm(QWidget* parent = nullptr);

    void ShowTest(const TestOutline& outline, const std::string& utf8Text);
    // Selects the mark's row, as when the mark is chosen in the outline.
    void SelectMark(int mark);

signals:
    void TitleEdited(const QString& title);
    void MarkTextEdited(int mark, const QString& text);
    // None for the lowest mark, which any total earns.
    void MarkThresholdEdited(int mark, std::optional<int> threshold);
    void MarkAddRequested();
    void MarkRemoveRequested(int mark);
    void ScaleChosen(bool percentages);
    void JournalEdited(const QString& file);
    void ResultTemplateEdited(const QString& file);
    void TimeLimitEdited(int seconds);

private:
    void ShowMarks(const TestOutline& outline, const std::string& utf8Text);
    void TakeMarkCell(QTableWidgetItem* item);

    QLineEdit* m_title = nullptr;
    QTableWidget* m_marks = nullptr;
    QRadioButton* m_percentages = nullptr;
    QRadioButton* m_points = nullptr;
    QLabel* m_maximum = nullptr;
    QPushButton* m_removeMark = nullptr;
    QLineEdit* m_journal = nullptr;
    QLineEdit* m_template = nullptr;
    QSpinBox* m_minutes = nullptr;
    QStringList m_markTexts;
    QStringList m_thresholds;
    int m_seconds = 0;
    bool m_showing = false;
};

}  // namespace ardo
