// The editor's source view: the test's bytes through the view's document and back, edits
// placed by byte offsets landing on the same bytes as in the text, the markup's colours,
// and the findings underlined and found by line and column.

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <string>
#include <vector>

#include "authoring/TextEdit.h"
#include "shell/authoring/SourceEditor.h"
#include "shell/authoring/SourceText.h"
#include "shell/authoring/TestMarkupHighlighter.h"
#include "tests/support/qt/ShellTest.h"

using namespace ardo;

namespace {

// Texts whose bytes a document would not keep on its own: breaks of each kind, a lone
// carriage return, a no-break space and a line separator (which a plain-text copy turns
// into a blank and a break), a sign beyond the first plane, Cyrillic letters.
struct Sample {
    const char* name;
    std::string text;
    SourceText::LineBreaks breaks;
};

std::vector<Sample> Samples() {
    return {
        {"lf", "<title>Тест</title>\n<question>√2?\n<answer score=\"1\">да\n",
         SourceText::LineBreaks::Lf},
        {"crlf", "<title>Тест</title>\r\n<question>Q\r\n<answer>A\r\n\r\n",
         SourceText::LineBreaks::CrLf},
        {"mixed", "a\r\nb\nc\r\n", SourceText::LineBreaks::Shown},
        {"lone cr", "a\rb\r\n", SourceText::LineBreaks::Shown},
        {"cr at the end", "a\r\nb\r", SourceText::LineBreaks::Shown},
        {"special spaces", "a\u00A0b\u2028c\n\U0001F600 d\n", SourceText::LineBreaks::Lf},
        {"empty", "", SourceText::LineBreaks::Lf},
    };
}

// The offsets at which characters start in a UTF-8 text, and its end.
std::vector<std::size_t> CharacterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    return starts;
}

}  // namespace

class SourceViewTest : public QObject {
    Q_OBJECT

private slots:
    void textComesBackByteForByte();
    void editsByByteOffsetsLandOnTheSameBytes();
    void markupIsColouredByItsParts();
    void findingsAreUnderlinedAndFoundByLineAndColumn();
};

void SourceViewTest::textComesBackByteForByte() {
    for (const Sample& sample : Samples()) {
        const SourceText::LineBreaks breaks = SourceText::BreaksOf(sample.text);
        QCOMPARE(static_cast<int>(breaks), static_cast<int>(sample.breaks));
        const SourceText converter(breaks);
        QPlainTextEdit view;
        view.setPlainText(converter.ToDocument(sample.text));
        QVERIFY2(converter.FromDocument(*view.document()) == sample.text, sample.name);
        // Every character's offset and its document position lead to each other.
        for (const std::size_t offset : CharacterStarts(sample.text)) {
            const int position = converter.PositionOf(sample.text, offset);
            QVERIFY2(converter.OffsetOf(sample.text, position) == offset ||
                         (breaks == SourceText::LineBreaks::CrLf && sample.text[offset] == '\n'),
                     sample.name);
        }
    }
}

void SourceViewTest::editsByByteOffsetsLandOnTheSameBytes() {
    // Replacing, inserting and deleting around every kind of character and break: the
    // document edited at the converted positions gives the text edited at the bytes.
    for (const Sample& sample : Samples()) {
        const std::vector<std::size_t> starts = CharacterStarts(sample.text);
        const SourceText converter(SourceText::BreaksOf(sample.text));
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            const std::size_t end = std::min(starts.size() - 1, i + 2);
            // A break held as one stays one: no edit splits a "\r\n".
            const auto splitsBreak = [&](std::size_t offset) {
                return converter.Breaks() == SourceText::LineBreaks::CrLf && offset > 0 &&
                       offset < sample.text.size() && sample.text[offset] == '\n';
            };
            if (splitsBreak(starts[i]) || splitsBreak(starts[i + 1]) || splitsBreak(starts[end]))
                continue;
            const TextEdits edits = {{starts[i], starts[i], "«"},
                                     {starts[end], starts[end], "»\r\n"}};
            const TextEdits replace = {{starts[i], starts[i + 1], "Ж"}};
            for (const TextEdits& list : {edits, replace}) {
                QPlainTextEdit view;
                view.setPlainText(converter.ToDocument(sample.text));
                QTextCursor cursor(view.document());
                std::vector<std::size_t> offsets;
                for (const TextEdit& edit : list) {
                    offsets.push_back(edit.from);
                    offsets.push_back(edit.to);
                }
                const std::vector<int> positions = converter.PositionsOf(sample.text, offsets);
                for (std::size_t e = list.size(); e-- > 0;) {
                    cursor.setPosition(positions[2 * e]);
                    cursor.setPosition(positions[2 * e + 1], QTextCursor::KeepAnchor);
                    cursor.insertText(converter.ToDocument(list[e].text));
                }
                std::string expected = ApplyEdits(sample.text, list);
                // A "\r\n" written into a text held with "\n" comes back as that text's break.
                if (converter.Breaks() == SourceText::LineBreaks::Lf) {
                    for (std::size_t at = expected.find("\r\n"); at != std::string::npos;
                         at = expected.find("\r\n", at))
                        expected.erase(at, 1);
                }
                QVERIFY2(converter.FromDocument(*view.document()) == expected,
                         qPrintable(QStringLiteral("%1 at %2").arg(sample.name).arg(i)));
            }
        }
    }
}

void SourceViewTest::markupIsColouredByItsParts() {
    QTextDocument document;
    TestMarkupHighlighter highlighter(&document);
    document.setPlainText(
        QStringLiteral("<html><QUESTION type=\"text\" skip>A &amp; B &#8730; &nbsp\n"
                       "<!-- a comment\n"
                       "that goes on --><answer score=5\n"
                       "match=\"Рим > x\">Италия</p>"));
    highlighter.rehighlight();
    using Part = TestMarkupHighlighter::Part;
    // The part each marked character is drawn as: (line, the text it starts, its part).
    struct Expected {
        int line;
        QString at;
        Part part;
    };
    const Expected cases[] = {
        {0, QStringLiteral("<html"), Part::Tag},
        {0, QStringLiteral("QUESTION"), Part::OwnTag},
        {0, QStringLiteral("type="), Part::AttributeName},
        {0, QStringLiteral("\"text\""), Part::AttributeValue},
        {0, QStringLiteral("skip"), Part::AttributeName},
        {0, QStringLiteral("A &"), Part::Text},
        {0, QStringLiteral("&amp;"), Part::Entity},
        {0, QStringLiteral("&#8730;"), Part::Entity},
        {0, QStringLiteral("&nbsp"), Part::Text},  // no ";": no entity
        {1, QStringLiteral("a comment"), Part::Comment},
        {2, QStringLiteral("that goes"), Part::Comment},
        {2, QStringLiteral("<answer"), Part::OwnTag},
        {2, QStringLiteral("5"), Part::AttributeValue},
        {3, QStringLiteral("match"), Part::AttributeName},
        {3, QStringLiteral("Рим"), Part::AttributeValue},
        // The program ends a tag at its first ">", quotes or not.
        {3, QStringLiteral(" x"), Part::Text},
        {3, QStringLiteral("Италия"), Part::Text},
        {3, QStringLiteral("</p"), Part::Tag},
    };
    for (const Expected& c : cases) {
        const QTextBlock block = document.findBlockByNumber(c.line);
        const int at = block.text().indexOf(c.at);
        QVERIFY2(at >= 0, qPrintable(c.at));
        QTextCharFormat drawn;
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (at >= range.start && at < range.start + range.length) drawn = range.format;
        }
        QVERIFY2(drawn == highlighter.FormatOf(c.part), qPrintable(c.at));
    }
}

void SourceViewTest::findingsAreUnderlinedAndFoundByLineAndColumn() {
    SourceEditor editor;
    editor.setPlainText(QStringLiteral("<title>x</title>\n\U0001F600√ <mark score=\"a\">"));
    // Column 2 of line 2 is the root sign: the sign before it counts once, as a character.
    const int root = editor.PositionAt(2, 2);
    QCOMPARE(editor.document()->characterAt(root), QChar(u'√'));
    QCOMPARE(editor.PositionAt(2, 4), root + 2);
    QCOMPARE(editor.PositionAt(9, 1), editor.document()->lastBlock().position());

    const int mark = editor.PositionAt(2, 5);
    editor.SetMarks({{mark, mark, Finding::Severity::Error, QStringLiteral("Нет оценки")}});
    // A place is underlined as the word that stands there.
    QCOMPARE(editor.Marks().front().to - editor.Marks().front().from, 4);
    QCOMPARE(editor.extraSelections().size(), 1);
    const QTextEdit::ExtraSelection& line = editor.extraSelections().front();
    QCOMPARE(line.cursor.selectedText(), QStringLiteral("mark"));
    QCOMPARE(line.format.underlineStyle(), QTextCharFormat::WaveUnderline);
    QCOMPARE(editor.MessageAt(mark + 2), QStringLiteral("Нет оценки"));
    QVERIFY(editor.MessageAt(root).isEmpty());

    // At a tag's "<", the whole tag.
    const int tag = editor.PositionAt(2, 4);
    const int title = editor.PositionAt(1, 9);
    editor.SetMarks({{tag, tag, Finding::Severity::Warning, QStringLiteral("a")},
                     {title, title, Finding::Severity::Note, QStringLiteral("b")}});
    QCOMPARE(editor.extraSelections().at(0).cursor.selectedText(),
             QStringLiteral("<mark score=\"a\">"));
    QCOMPARE(editor.extraSelections().at(1).cursor.selectedText(), QStringLiteral("</title>"));

    editor.show();
    editor.GoTo(2, 2);
    QCOMPARE(editor.textCursor().position(), root);
    QCOMPARE(editor.textCursor().blockNumber(), 1);
}

ARDO_SHELL_TEST_MAIN(SourceViewTest)
#include "SourceViewTest.moc"
