#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>

namespace ardo {

// Colours the test markup in the source view: tags, and the test's own tags (TITLE, MARK,
// QUESTION, ANSWER...) apart from ordinary HTML, attribute names and values, entities and
// comments. A tag ends at its first ">", as the program reads it, and may run over lines,
// as may a comment.
class TestMarkupHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // What a stretch of the text is, for its colour.
    enum class Part { Text, Tag, OwnTag, AttributeName, AttributeValue, Entity, Comment };

    explicit TestMarkupHighlighter(QTextDocument* document);

    // The format each part is drawn with; plain text has the default one.
    const QTextCharFormat& FormatOf(Part part) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    // The state a line ends in, carried to the next one.
    enum State { kText = 0, kComment = 1, kTag = 2, kOwnTag = 3, kQuoted = 4 };

    int HighlightComment(const QString& text, int i, int& state);
    int HighlightText(const QString& text, int i, int& state);
    int HighlightTagStart(const QString& text, int i, int& state);
    int HighlightInsideTag(const QString& text, int i, int& state);

    std::array<QTextCharFormat, 7> m_formats;
};

}  // namespace ardo
