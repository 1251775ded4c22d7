#include "documents/LegacyConverter.h"

#include "documents/Ascii.h"
#include "documents/CountDownScript.h"
#include "text/Cp1251.h"

namespace ardo {

namespace {

constexpr int kLowestMarkScore = -32000;
constexpr long long kDefaultMinutes = 30;

constexpr std::string_view kHead = "<html>\n<head>\n<title>";
constexpr std::string_view kAfterTitle =
    "</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n";
constexpr std::string_view kBodyStart =
    "</head>\n<body bgcolor=\"#F3FFF2\" onLoad=\"NextSecond()\" "
    "oncontextmenu=\"return event.ctrlKey\" >\n"
    "<LOG file=\"log.htm\">\n";
constexpr std::string_view kHeadings =
    "<h2>ТЕСТ: <insert item=\"testname\"></h2>\n"
    "<h3>ЭКЗАМЕНУЕМЫЙ: <INSERT item=\"username\"></h3>\n"
    "<hr>"_cp1251;
constexpr std::string_view kQuestionStart =
    "<question type=\"radio\" qbgcolor=\"#FFEAEC\" abgcolor=\"#FEFFEA\">\n<b>";
constexpr std::string_view kTail =
    "</division>\n<p>Нажмите кнопку для завершения экзамена</p>\n"
    "<insert item=\"submitbutton\">\n<hr>\n"
    "Тест получен преобразованием файла данных программы Ardo V1.0\n</body>\n</html>\n"_cp1251;

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// Walks the version 1.0 text (up to its first NUL) and writes the markup.
class LegacyWriter {
public:
    explicit LegacyWriter(std::string_view input) : m_in(input.substr(0, input.find('\0'))) {}

    std::string Convert() {
        const std::size_t titleEnd = WriteHead();
        WriteMarks(titleEnd);
        WriteTimer();
        WriteDivisions();
        m_out += kTail;
        return std::move(m_out);
    }

private:
    bool AtEnd(std::size_t i) const { return i >= m_in.size(); }
    char At(std::size_t i) const { return i < m_in.size() ? m_in[i] : '\0'; }
    bool AtLineStart(std::size_t i) const { return i == 0 || IsLineBreak(At(i - 1)); }
    bool IsControl(std::size_t i) const { return At(i) == ')' && AtLineStart(i); }
    int NumberAt(std::size_t i) const { return AtEnd(i) ? 0 : ParseAtoi(m_in.substr(i)); }

    std::size_t SkipWhiteSpace(std::size_t i) const {
        while (!AtEnd(i) && IsAsciiSpace(static_cast<unsigned char>(At(i)))) ++i;
        return i;
    }

    std::size_t LineEnd(std::size_t i) const {
        while (!AtEnd(i) && !IsLineBreak(At(i))) ++i;
        return i;
    }

    // The first character of the next non-empty line after the line that holds i.
    std::size_t NextNonEmptyLine(std::size_t i) const {
        i = LineEnd(i);
        while (!AtEnd(i) && IsLineBreak(At(i))) ++i;
        return i;
    }

    void WriteEscaped(char c) {
        if (c == '<') {
            m_out += "&lt;";
        } else if (c == '>') {
            m_out += "&gt;";
        } else {
            m_out += c;
        }
    }

    // Copies the line from i escaped, up to its line break; returns where it stopped.
    std::size_t CopyLineEscaped(std::size_t i) {
        for (; !AtEnd(i) && !IsLineBreak(At(i)); ++i) WriteEscaped(At(i));
        return i;
    }

    std::size_t WriteHead() {
        m_out += kHead;
        const std::size_t end = CopyLineEscaped(0);
        m_out += kAfterTitle;
        return end;
    }

    void WriteMark(long long score, std::size_t from) {
        m_out += "<mark  score=\"";
        m_out += std::to_string(score);
        m_out += "\">";
        CopyLineEscaped(NextNonEmptyLine(from));
        m_out += "</mark>\n";
    }

    // Mark lines stand before the first division: ")<" for the lowest scores, ")>" N for N.
    void WriteMarks(std::size_t i) {
        while (!AtEnd(i)) {
            if (IsControl(i)) {
                if (AtEnd(i + 1)) return;
                if (At(i + 1) == '<') {
                    WriteMark(kLowestMarkScore, i + 1);
                    i = LineEnd(NextNonEmptyLine(i + 1));
                } else if (At(i + 1) == '>') {
                    const std::size_t number = SkipWhiteSpace(i + 2);
                    WriteMark(NumberAt(number), number);
                    i = LineEnd(NextNonEmptyLine(number));
                }
            }
            ++i;
            if (AtEnd(i) || (IsControl(i) && At(i + 1) == '*')) return;
        }
    }

    long long TimeLimitMinutes() const {
        for (std::size_t i = 1; !AtEnd(i); ++i) {
            if (!IsControl(i)) continue;
            const char kind = At(i + 1);
            if (AtEnd(i + 1) || kind == '*') break;
            if (kind == 'T' || kind == 't') return NumberAt(SkipWhiteSpace(i + 2));
        }
        return kDefaultMinutes;
    }

    void WriteTimer() {
        m_out += kBodyStart;
        m_out += kHeadings;
        m_out += kCountDownClock;
        m_out += "<hr>\n";
        m_out += kCountDownStart;
        m_out += std::to_string(TimeLimitMinutes() * 60);
        m_out += kCountDownScript;
    }

    std::size_t FirstDivision() const {
        for (std::size_t i = 0; !AtEnd(i); ++i) {
            if (IsControl(i) && At(i + 1) == '*') return i;
        }
        return std::string_view::npos;
    }

    // Writes a division's optional title, and its start tag; returns where to go on, or npos
    // when the text ended.
    std::size_t WriteDivision(std::size_t i, bool first) {
        if (!first) m_out += "</division>\n";
        const std::size_t titleLine = NextNonEmptyLine(i);
        if (IsControl(titleLine) && At(titleLine + 1) == ':') {
            m_out += "<h3>";
            std::size_t k = titleLine + 2;
            for (; !AtEnd(k) && !IsLineBreak(At(k)); ++k) m_out += At(k);
            if (!AtEnd(k)) m_out += At(k);
            m_out += "</h3>\n";
        }
        m_out += "<division inquire=\"";
        const std::size_t number = SkipWhiteSpace(i + 2);
        if (AtEnd(number)) return std::string_view::npos;
        m_out += std::to_string(NumberAt(number));
        m_out += "\">\n";
        return NextNonEmptyLine(number);
    }

    std::size_t WriteAnswer(std::size_t i, bool& questionOpen) {
        if (questionOpen) {
            m_out += "</b>\n";
            questionOpen = false;
        }
        m_out += "<answer score=\"";
        std::size_t number = i + 2;
        while (At(number) == ' ') ++number;
        if (AtEnd(number)) return std::string_view::npos;
        m_out += std::to_string(NumberAt(number));
        m_out += "\">\n";
        return NextNonEmptyLine(number);
    }

    void WriteDivisions() {
        std::size_t i = FirstDivision();
        if (i == std::string_view::npos) return;
        bool firstDivision = true;
        bool questionOpen = true;
        while (!AtEnd(i)) {
            if (!IsControl(i)) {
                WriteEscaped(At(i++));
                continue;
            }
            if (AtEnd(i + 1)) return;
            switch (At(i + 1)) {
                case '*':
                    i = WriteDivision(i, firstDivision);
                    firstDivision = false;
                    break;
                case '?':
                    questionOpen = true;
                    m_out += kQuestionStart;
                    i += 2;
                    break;
                case '!':
                    i = WriteAnswer(i, questionOpen);
                    break;
                default:  // a control line of no meaning here is dropped
                    i = NextNonEmptyLine(i);
                    break;
            }
        }
    }

    std::string_view m_in;
    std::string m_out;
};

}  // namespace

std::string ConvertLegacy(std::string_view input) {
    return LegacyWriter(input).Convert();
}

}  // namespace ardo
