#include "shell/authoring/SourceText.h"

#include <QTextDocument>

#include <algorithm>
#include <numeric>

namespace ardo {

namespace {

constexpr char16_t kShownCarriageReturn = u'\u240D';  // ␍

}  // namespace

SourceText::LineBreaks SourceText::BreaksOf(std::string_view utf8) {
    bool crlf = false;
    bool lf = false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            if (i + 1 >= utf8.size() || utf8[i + 1] != '\n') return LineBreaks::Shown;
            crlf = true;
            ++i;
        } else if (utf8[i] == '\n') {
            lf = true;
        }
    }
    if (crlf && lf) return LineBreaks::Shown;
    return crlf ? LineBreaks::CrLf : LineBreaks::Lf;
}

QString SourceText::ToDocument(std::string_view utf8) const {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    switch (m_breaks) {
        case LineBreaks::Lf:
            break;
        case LineBreaks::CrLf:
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            break;
        case LineBreaks::Shown:
            text.replace(QLatin1Char('\r'), QChar(kShownCarriageReturn));
            break;
    }
    return text;
}

std::string SourceText::FromDocument(const QTextDocument& document) const {
    // The raw text keeps no-break spaces and line separators as they are (the plain text
    // would turn them into blanks and breaks); only the breaks between blocks need turning
    // back into the text's own.
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    switch (m_breaks) {
        case LineBreaks::Lf:
            break;
        case LineBreaks::CrLf:
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            break;
        case LineBreaks::Shown:
            text.replace(QChar(kShownCarriageReturn), QLatin1Char('\r'));
            break;
    }
    return text.toUtf8().toStdString();
}

int SourceText::PositionsTaken(std::string_view utf8, std::size_t i) const {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) == 0x80) return 0;  // inside a character
    if (byte >= 0xF0) return 2;           // beyond the first plane: a surrogate pair
    if (byte == '\r' && m_breaks == LineBreaks::CrLf && i + 1 < utf8.size() && utf8[i + 1] == '\n')
        return 0;
    return 1;
}

std::vector<int> SourceText::PositionsOf(std::string_view utf8,
                                         const std::vector<std::size_t>& offsets) const {
    std::vector<std::size_t> order(offsets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&offsets](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
    std::vector<int> positions(offsets.size(), 0);
    std::size_t byte = 0;
    int position = 0;
    for (const std::size_t index : order) {
        const std::size_t target = std::min(offsets[index], utf8.size());
        for (; byte < target; ++byte) position += PositionsTaken(utf8, byte);
        positions[index] = position;
    }
    return positions;
}

int SourceText::PositionOf(std::string_view utf8, std::size_t offset) const {
    return PositionsOf(utf8, {offset}).front();
}

std::size_t SourceText::OffsetOf(std::string_view utf8, int position) const {
    int reached = 0;
    std::size_t byte = 0;
    while (byte < utf8.size()) {
        // A "\r\n" held as one break is one position of two bytes.
        const bool pair = m_breaks == LineBreaks::CrLf && utf8[byte] == '\r' &&
                          byte + 1 < utf8.size() && utf8[byte + 1] == '\n';
        const int taken = pair ? 1 : PositionsTaken(utf8, byte);
        if (taken > 0 && reached + taken > position) break;
        reached += taken;
        byte += pair ? 2 : 1;
    }
    return byte;
}

}  // namespace ardo
