#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QTextDocument;

namespace ardo {

// The test's text as the editor keeps it (UTF-8 bytes, offsets into which the outline and
// its edits use) and as the source view's document holds it. A document knows one line
// break only and turns every carriage return into one, so the text's own breaks are
// remembered and given back: all "\n", all "\r\n", or, for a text that mixes them or has a
// lone "\r", every "\r" shown as the sign ␍, so that no byte is lost either way.
class SourceText {
public:
    enum class LineBreaks { Lf, CrLf, Shown };

    // The breaks a text is held with.
    static LineBreaks BreaksOf(std::string_view utf8);

    explicit SourceText(LineBreaks breaks = LineBreaks::Lf) : m_breaks(breaks) {}
    LineBreaks Breaks() const { return m_breaks; }

    // The text as the document is to hold it; also for a piece inserted into it.
    QString ToDocument(std::string_view utf8) const;
    // The document's whole text back in the editor's bytes.
    std::string FromDocument(const QTextDocument& document) const;

    // The document positions of byte offsets into utf8 (the text this object's document
    // holds), in the order given, found in one pass. An offset inside a character counts
    // as its start; one past the text as its end.
    std::vector<int> PositionsOf(std::string_view utf8,
                                 const std::vector<std::size_t>& offsets) const;
    int PositionOf(std::string_view utf8, std::size_t offset) const;
    // The byte offset into utf8 of a document position.
    std::size_t OffsetOf(std::string_view utf8, int position) const;

private:
    // How many document positions the character that starts at byte i takes: none for a
    // continuation byte and for the "\r" of a "\r\n" held as one break.
    int PositionsTaken(std::string_view utf8, std::size_t i) const;

    LineBreaks m_breaks;
};

}  // namespace ardo
