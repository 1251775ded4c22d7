#include "shell/authoring/TestMarkupHighlighter.h"

#include <QColor>
#include <QFont>

#include <array>

namespace ardo {

namespace {

// The tags the program acts on itself; the rest of a test is HTML that the page passes on.
constexpr std::array<const char*, 8> kOwnTags = {"title",  "mark",     "res",      "log",
                                                 "insert", "division", "question", "answer"};

bool IsOwnTag(const QString& name) {
    const QString lower = name.toLower();
    for (const char* own : kOwnTags) {
        if (lower == QLatin1String(own)) return true;
    }
    return false;
}

bool IsNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
           c == QLatin1Char(':') || c == QLatin1Char('!');
}

// The length of the entity at i ("&amp;", "&#1234;", "&#x41;"), or 0 when none stands there.
int EntityLength(const QString& text, int i) {
    int j = i + 1;
    if (j < text.size() && text[j] == QLatin1Char('#')) {
        ++j;
        const bool hex =
            j < text.size() && (text[j] == QLatin1Char('x') || text[j] == QLatin1Char('X'));
        if (hex) ++j;
        const int digits = j;
        while (j < text.size() &&
               (hex ? QString(QStringLiteral("0123456789abcdefABCDEF")).contains(text[j])
                    : text[j].isDigit()))
            ++j;
        if (j == digits) return 0;
    } else {
        const int letters = j;
        while (j < text.size() && text[j].isLetterOrNumber() && text[j].unicode() < 128) ++j;
        if (j == letters) return 0;
    }
    return j < text.size() && text[j] == QLatin1Char(';') ? j + 1 - i : 0;
}

}  // namespace

TestMarkupHighlighter::TestMarkupHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document) {
    auto colour = [this](Part part, const char* name) {
        m_formats[static_cast<int>(part)].setForeground(QColor(QLatin1String(name)));
    };
    colour(Part::Tag, "#1f4e9c");
    colour(Part::OwnTag, "#8e24aa");
    m_formats[static_cast<int>(Part::OwnTag)].setFontWeight(QFont::Bold);
    colour(Part::AttributeName, "#a0522d");
    colour(Part::AttributeValue, "#2e7d32");
    colour(Part::Entity, "#00838f");
    colour(Part::Comment, "#808080");
    m_formats[static_cast<int>(Part::Comment)].setFontItalic(true);
}

const QTextCharFormat& TestMarkupHighlighter::FormatOf(Part part) const {
    return m_formats[static_cast<int>(part)];
}

void TestMarkupHighlighter::highlightBlock(const QString& text) {
    int state = previousBlockState() < 0 ? kText : previousBlockState();
    int i = 0;
    while (i < text.size()) {
        if (state == kComment) {
            i = HighlightComment(text, i, state);
        } else if (state == kText) {
            i = HighlightText(text, i, state);
        } else {
            i = HighlightInsideTag(text, i, state);
        }
    }
    setCurrentBlockState(state);
}

int TestMarkupHighlighter::HighlightComment(const QString& text, int i, int& state) {
    const int end = text.indexOf(QLatin1String("-->"), i);
    const int stop = end == -1 ? text.size() : end + 3;
    setFormat(i, stop - i, FormatOf(Part::Comment));
    if (end != -1) state = kText;
    return stop;
}

int TestMarkupHighlighter::HighlightText(const QString& text, int i, int& state) {
    for (; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            const int length = EntityLength(text, i);
            if (length > 0) {
                setFormat(i, length, FormatOf(Part::Entity));
                return i + length;
            }
        } else if (text[i] == QLatin1Char('<')) {
            return HighlightTagStart(text, i, state);
        }
    }
    return i;
}

int TestMarkupHighlighter::HighlightTagStart(const QString& text, int i, int& state) {
    if (text.mid(i, 4) == QLatin1String("<!--")) {
        setFormat(i, 4, FormatOf(Part::Comment));
        state = kComment;
        return i + 4;
    }
    // The program reads "< question>" as a QUESTION tag: blanks may stand before the name.
    int j = i + 1;
    while (j < text.size() && text[j] == QLatin1Char(' ')) ++j;
    if (j < text.size() && text[j] == QLatin1Char('/')) ++j;
    const int nameStart = j;
    while (j < text.size() && IsNameCharacter(text[j])) ++j;
    const bool own = IsOwnTag(text.mid(nameStart, j - nameStart));
    setFormat(i, j - i, FormatOf(own ? Part::OwnTag : Part::Tag));
    state = own ? kOwnTag : kTag;
    return j;
}

int TestMarkupHighlighter::HighlightInsideTag(const QString& text, int i, int& state) {
    const Part tagPart = (state & ~kQuoted) == kOwnTag ? Part::OwnTag : Part::Tag;
    if (state & kQuoted) {
        // A quoted value runs to its closing quote; the tag's ">" ends it all the same.
        int j = i;
        while (j < text.size() && text[j] != QLatin1Char('"') && text[j] != QLatin1Char('>')) ++j;
        if (j < text.size() && text[j] == QLatin1Char('"')) {
            setFormat(i, j + 1 - i, FormatOf(Part::AttributeValue));
            state &= ~kQuoted;
            return j + 1;
        }
        setFormat(i, j - i, FormatOf(Part::AttributeValue));
        if (j < text.size()) {  // the tag's end
            setFormat(j, 1, FormatOf(tagPart));
            state = kText;
            return j + 1;
        }
        return j;
    }
    const QChar c = text[i];
    if (c == QLatin1Char('>')) {
        setFormat(i, 1, FormatOf(tagPart));
        state = kText;
        return i + 1;
    }
    if (c == QLatin1Char('/')) {
        setFormat(i, 1, FormatOf(tagPart));
        return i + 1;
    }
    if (c == QLatin1Char('"')) {
        setFormat(i, 1, FormatOf(Part::AttributeValue));
        state |= kQuoted;
        return i + 1;
    }
    if (c == QLatin1Char('=')) {
        // An unquoted value runs to the next blank or the tag's end.
        int j = i + 1;
        if (j < text.size() && text[j] != QLatin1Char('"') && !text[j].isSpace()) {
            while (j < text.size() && !text[j].isSpace() && text[j] != QLatin1Char('>')) ++j;
            setFormat(i + 1, j - i - 1, FormatOf(Part::AttributeValue));
        }
        return j;
    }
    if (IsNameCharacter(c)) {
        int j = i;
        while (j < text.size() && IsNameCharacter(text[j])) ++j;
        setFormat(i, j - i, FormatOf(Part::AttributeName));
        return j;
    }
    return i + 1;
}

}  // namespace ardo
