#include "shell/authoring/SourceEditor.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

namespace ardo {

// The numbers of the lines, in a margin left of the text.
class SourceLineNumbers : public QWidget {
public:
    explicit SourceLineNumbers(SourceEditor* editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return {m_editor->LineNumberWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->PaintLineNumbers(event); }

private:
    SourceEditor* m_editor;
};

namespace {

QColor UnderlineColour(Finding::Severity severity) {
    switch (severity) {
        case Finding::Severity::Error:
            return QColor(QStringLiteral("#d32f2f"));
        case Finding::Severity::Warning:
            return QColor(QStringLiteral("#ef6c00"));
        case Finding::Severity::Note:
            break;
    }
    return QColor(QStringLiteral("#1976d2"));
}

bool IsWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-');
}

}  // namespace

SourceEditor::SourceEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("sourceEditor"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    m_lineNumbers = new SourceLineNumbers(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateLineNumberMargin(); });
    connect(this, &QPlainTextEdit::updateRequest, this,
            [this](const QRect& rect, int dy) { ScrollLineNumbers(rect, dy); });
    UpdateLineNumberMargin();
}

int SourceEditor::LineNumberWidth() const {
    int digits = 1;
    for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10) ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

void SourceEditor::UpdateLineNumberMargin() {
    setViewportMargins(LineNumberWidth(), 0, 0, 0);
}

void SourceEditor::ScrollLineNumbers(const QRect& rect, int dy) {
    if (dy != 0) {
        m_lineNumbers->scroll(0, dy);
    } else {
        m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
    }
    if (rect.contains(viewport()->rect())) UpdateLineNumberMargin();
}

void SourceEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_lineNumbers->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

void SourceEditor::PaintLineNumbers(QPaintEvent* event) {
    QPainter painter(m_lineNumbers);
    painter.fillRect(event->rect(), palette().alternateBase());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int width = m_lineNumbers->width() - 4;
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top()) {
            painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        top += height;
        block = block.next();
    }
}

void SourceEditor::SetMarks(std::vector<Mark> marks) {
    m_marks = std::move(marks);
    ApplyMarks();
}

void SourceEditor::ApplyMarks() {
    const QTextDocument* doc = document();
    const int end = std::max(0, doc->characterCount() - 1);
    QList<QTextEdit::ExtraSelection> selections;
    for (Mark& mark : m_marks) {
        mark.from = std::clamp(mark.from, 0, end);
        mark.to = std::clamp(mark.to, mark.from, end);
        if (mark.to == mark.from) {
            // A place, not a stretch: the tag that starts there, up to its ">" or its
            // line's end, else the word there, or at least one character.
            int from = mark.from;
            int to = mark.from;
            if (doc->characterAt(to) == QLatin1Char('<')) {
                while (to < end && doc->characterAt(to) != QChar::ParagraphSeparator &&
                       doc->characterAt(to) != QLatin1Char('>'))
                    ++to;
                if (to < end && doc->characterAt(to) == QLatin1Char('>')) ++to;
            }
            while (to < end && IsWordCharacter(doc->characterAt(to))) ++to;
            if (to == from && to < end && doc->characterAt(to) != QChar::ParagraphSeparator) ++to;
            if (to == from && from > 0) --from;
            mark.from = from;
            mark.to = to;
        }
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(mark.from);
        selection.cursor.setPosition(mark.to, QTextCursor::KeepAnchor);
        selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        selection.format.setUnderlineColor(UnderlineColour(mark.severity));
        selection.format.setToolTip(mark.message);
        selections.append(selection);
    }
    setExtraSelections(selections);
}

QString SourceEditor::MessageAt(int position) const {
    QStringList messages;
    for (const Mark& mark : m_marks) {
        if (position >= mark.from && position < mark.to) messages.append(mark.message);
    }
    return messages.join(QLatin1Char('\n'));
}

int SourceEditor::PositionAt(int line, int column) const {
    const QTextDocument* doc = document();
    QTextBlock block = doc->findBlockByNumber(std::clamp(line, 1, doc->blockCount()) - 1);
    const QString text = block.text();
    // The column counts characters; the document counts a sign beyond the first plane twice.
    int i = 0;
    for (int counted = 1; counted < column && i < text.size(); ++counted) {
        i += text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    }
    return block.position() + i;
}

void SourceEditor::GoTo(int line, int column) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(PositionAt(line, column));
    setTextCursor(cursor);
    centerCursor();
    setFocus(Qt::OtherFocusReason);
}

bool SourceEditor::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString message = MessageAt(cursorForPosition(help->pos()).position());
        if (message.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), message, this);
        }
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

}  // namespace ardo
