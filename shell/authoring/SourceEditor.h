#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <vector>

#include "authoring/Finding.h"

namespace ardo {

// The source view of the editor: the test's markup in a fixed-width font with its lines
// numbered and its tags coloured, and the checker's findings underlined with a wavy line,
// each telling what is wrong when the pointer rests on it.
class SourceEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    // A finding's place in the document: the positions [from, to), as the document counts.
    struct Mark {
        int from = 0;
        int to = 0;
        Finding::Severity severity = Finding::Severity::Error;
        QString message;
    };

    explicit SourceEditor(QWidget* parent = nullptr);

    // Underlines the marks, replacing those before. An empty stretch underlines the tag
    // that starts there, or the word that stands there (or the character before the end of
    // a line).
    void SetMarks(std::vector<Mark> marks);
    const std::vector<Mark>& Marks() const { return m_marks; }
    // The message of the mark at the position, empty where there is none.
    QString MessageAt(int position) const;

    // The document position of line and column (both from 1, the column in characters as
    // the checker counts them: a sign beyond the first plane is one), within the text.
    int PositionAt(int line, int column) const;
    // Puts the cursor at the line and column, shown in the middle of the view, and takes
    // the focus.
    void GoTo(int line, int column);

    // The width the line numbers take, for the widest number of the document.
    int LineNumberWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class SourceLineNumbers;

    void PaintLineNumbers(QPaintEvent* event);
    void UpdateLineNumberMargin();
    void ScrollLineNumbers(const QRect& rect, int dy);
    void ApplyMarks();

    QWidget* m_lineNumbers = nullptr;
    std::vector<Mark> m_marks;
};

}  // namespace ardo
