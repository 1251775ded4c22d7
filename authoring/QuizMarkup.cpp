#include "authoring/QuizMarkup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "assessment/QuestionType.h"
#include "assessment/TypedAnswer.h"
#include "authoring/ImportText.h"
#include "authoring/TextLocator.h"
#include "documents/Ascii.h"
#include "text/HtmlText.h"
#include "text/NumberText.h"
#include "text/Utf8Text.h"

namespace ardo {

namespace {

constexpr std::array<double, 21> kGrades = {
    100, 90, 83.33333, 80,       75,       70,   66.66667, 60, 50, 40, 33.33333,
    30,  25, 20,       16.66667, 14.28571, 12.5, 11.11111, 10, 5,  0};

// The tag names of the markup: a "<" that would start one of them in an imported text is
// written as "&lt;", so the text shows as written and the test keeps its shape.
constexpr std::string_view kMarkupTags[] = {
    "HTML", "/HTML", "HEAD",   "/HEAD",    "TITLE",     "/TITLE",   "MARK",   "/MARK", "RES",
    "BODY", "/BODY", "INSERT", "DIVISION", "/DIVISION", "QUESTION", "ANSWER", "LOG"};

// Where the name of a tag whose "<" is at lt would begin: past blanks and stray "<".
std::size_t NameStartAfter(std::string_view text, std::size_t lt) {
    std::size_t i = lt + 1;
    while (i < text.size() && !IsAsciiLetter(static_cast<unsigned char>(text[i])) &&
           text[i] != '/' && text[i] != '!') {
        ++i;
    }
    return i;
}

bool IsMarkupTagName(std::string_view text, std::size_t i) {
    if (text.substr(i, 3) == "!--") return true;
    for (const std::string_view name : kMarkupTags) {
        if (text.size() - i < name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k) {
            same = AsciiUpper(static_cast<unsigned char>(text[i + k])) == name[k];
        }
        if (!same) continue;
        const std::size_t after = i + name.size();
        if (after == text.size() || IsAsciiSpace(static_cast<unsigned char>(text[after])) ||
            text[after] == '>') {
            return true;
        }
    }
    return false;
}

std::string MarkupText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Every "<" of a run before one name leads to that name: it is looked for once.
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            if (nameStart <= i) nameStart = NameStartAfter(text, i);
            if (IsMarkupTagName(text, nameStart)) {
                out += "&lt;";
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string Number(double value) {
    return WriteSignificant(value, 5);
}

// Integer scores in proportion to the fractions: each divided by the unit and multiplied by
// the least factor (up to 100) that makes them all whole, so 100/0 gives 1/0, 100/50 2/1
// and 50/50/-100 1/1/-2.
std::vector<int> ScoresOf(const std::vector<QuizAnswer>& answers, double unit,
                          int* usedFactor = nullptr) {
    int factor = 1;
    for (; factor < 100; ++factor) {
        const bool whole = std::all_of(answers.begin(), answers.end(), [&](const QuizAnswer& a) {
            const double scaled = a.fraction / unit * factor;
            return std::abs(scaled - std::round(scaled)) < 0.02 * factor;
        });
        if (whole) break;
    }
    std::vector<int> scores;
    for (const QuizAnswer& a : answers) {
        scores.push_back(static_cast<int>(std::lround(a.fraction / unit * factor)));
    }
    if (usedFactor != nullptr) *usedFactor = factor;
    return scores;
}

// The attributes the scanner looks for in QUESTION and ANSWER tags. It finds a name after
// any blank of the tag, inside a quoted value too, so a feedback keeps them from its own
// words.
constexpr std::string_view kAttributeNames[] = {"feedback", "match",     "name", "score",
                                                "skip",     "tolerance", "type"};

bool IsAttributeNameAt(std::string_view text, std::size_t at) {
    for (const std::string_view name : kAttributeNames) {
        if (text.substr(at, name.size()) != name) continue;
        const std::size_t after = at + name.size();
        if (after == text.size() || text[after] == ' ' || text[after] == '=') return true;
    }
    return false;
}

// A feedback as the value of a markup attribute: the text without HTML tags, blanks run
// together, and as entities what the value cannot hold: '"' and '>' would end it, '<'
// might start a tag, and a blank before an attribute name would let the scanner read it
// as one.
std::string FeedbackValue(std::string_view html, bool& droppedTags) {
    std::string text;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            const std::size_t close = html.find('>', i);
            if (close == std::string_view::npos) {
                text += "&lt;";
                continue;
            }
            const std::string_view tag = html.substr(i, close + 1 - i);
            const bool plain = tag == "<p>" || tag == "</p>" || tag.starts_with("<br");
            droppedTags = droppedTags || !plain;
            text += ' ';
            i = close;
        } else if (html[i] == '\n' || html[i] == '\r' || html[i] == '\t') {
            text += ' ';
        } else {
            text += html[i];
        }
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' && (out.empty() || out.ends_with(' '))) continue;
        if (c == '"') {
            out += "&quot;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == ' ' && IsAttributeNameAt(text, i + 1)) {
            out += "&#32;";
        } else {
            out += c;
        }
    }
    while (out.ends_with(' ')) out.pop_back();
    return out;
}

// The text with the bank's references to its pictures pointing into the test's folder of
// pictures.
std::string WithPicturePaths(std::string text, const Quiz& quiz, std::string_view folder) {
    for (const QuizPicture& picture : quiz.pictures) {
        const std::string reference = std::string(kPictureReference) + picture.name;
        const std::string path = std::string(folder) + "/" + picture.name;
        for (std::size_t at = text.find(reference); at != std::string::npos;
             at = text.find(reference, at + path.size())) {
            text.replace(at, reference.size(), path);
        }
    }
    return text;
}

struct MarkupContext {
    const Quiz& quiz;
    std::string_view picturesFolder;
    std::vector<QuizNote>& notes;

    std::string Text(const std::string& html) const {
        return MarkupText(WithPicturePaths(html, quiz, picturesFolder));
    }

    std::string Feedback(const QuizQuestion& question, const std::string& html) const {
        if (html.empty()) return {};
        bool dropped = false;
        const std::string value = FeedbackValue(html, dropped);
        if (dropped) {
            notes.push_back({question.line,
                             "оформление и картинки отзыва не переносятся: в тесте отзыв — "
                             "простой текст"});
        }
        return value.empty() ? std::string() : " feedback=\"" + value + "\"";
    }
};

// The type attribute of a question of the kind, or nothing for a one-choice question.
std::string_view TypeAttribute(QuizQuestion::Kind kind) {
    switch (kind) {
        case QuizQuestion::Kind::Multiple:
            return " type=\"checkbox\"";
        case QuizQuestion::Kind::ShortAnswer:
            return " type=\"text\"";
        case QuizQuestion::Kind::Numerical:
            return " type=\"number\"";
        case QuizQuestion::Kind::Matching:
            return " type=\"match\"";
        case QuizQuestion::Kind::Ordering:
            return " type=\"order\"";
        case QuizQuestion::Kind::Single:
        case QuizQuestion::Kind::Description:
            break;
    }
    return {};
}

// The ANSWER tag of an answer with its score: a number's tolerance, a pair's right side
// (as a value the scanner reads whole), a distractor without a score of its own.
std::string AnswerTag(const QuizQuestion& question, const QuizAnswer& answer, int score,
                      const MarkupContext& context) {
    const bool distractor = question.kind == QuizQuestion::Kind::Matching && answer.text.empty();
    std::string out = "<answer";
    if (!distractor) out += " score=\"" + std::to_string(score) + "\"";
    if (question.kind == QuizQuestion::Kind::Numerical && answer.tolerance != 0) {
        out += " tolerance=\"" + WriteSignificant(answer.tolerance, 12) + "\"";
    }
    if (question.kind == QuizQuestion::Kind::Matching) {
        bool dropped = false;
        out += " match=\"" + FeedbackValue(answer.match, dropped) + "\"";
    }
    return out + context.Feedback(question, answer.feedback) + ">";
}

std::string QuestionMarkup(const QuizQuestion& question, const std::vector<int>& scores,
                           const MarkupContext& context) {
    std::string out = "<question";
    out += TypeAttribute(question.kind);
    if (!question.name.empty()) out += " name=\"" + HtmlEscape(question.name) + "\"";
    out += context.Feedback(question, question.feedback);
    out += ">" + context.Text(question.text) + "\n";
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        out += AnswerTag(question, question.answers[i], scores[i], context) +
               context.Text(question.answers[i].text) + "\n";
    }
    return out;
}

// The scores of a question worth its mark, with full is the fraction that earns the whole
// mark: the best answer's, or 100 for all right ones together. A mark that is no positive
// whole number is noted with what it became.
std::vector<int> MarkedScores(const QuizQuestion& question, double full,
                              std::vector<QuizNote>& notes) {
    const double mark = question.mark > 0 ? question.mark : 1;
    int factor = 1;
    std::vector<int> scores = ScoresOf(question.answers, full / mark, &factor);
    if (question.mark <= 0) {
        notes.push_back({question.line, "оценка вопроса " + Number(question.mark) +
                                            " не больше 0: в тесте он стоит как вопрос с "
                                            "оценкой 1"});
    } else if (std::abs(mark - std::round(mark)) > 0.001) {
        notes.push_back({question.line, "оценка вопроса " + Number(mark) +
                                            " не целая: баллы его ответов умножены на " +
                                            std::to_string(factor)});
    }
    return scores;
}

// The scores of a question, or nothing (with a note) when the markup cannot score it as
// the bank does.
std::optional<std::vector<int>> ScoresForMarkup(const QuizQuestion& question,
                                                std::vector<QuizNote>& notes) {
    const auto& answers = question.answers;
    double best = 0;
    bool anyWrong = false;
    bool anyCost = false;
    for (const QuizAnswer& a : answers) {
        best = std::max(best, a.fraction);
        anyWrong = anyWrong || a.fraction <= 0;
        anyCost = anyCost || a.fraction < 0;
    }
    if (best <= 0) {
        notes.push_back({question.line, "вопрос пропущен: у него нет верного ответа"});
        return std::nullopt;
    }
    switch (question.kind) {
        case QuizQuestion::Kind::Ordering:
            if (answers.size() < 2) {
                notes.push_back({question.line,
                                 "вопрос на порядок пропущен: в нём меньше двух "
                                 "ответов"});
                return std::nullopt;
            }
            return MarkedScores(question, best, notes);
        case QuizQuestion::Kind::ShortAnswer:
        case QuizQuestion::Kind::Numerical:
        case QuizQuestion::Kind::Matching:
            return MarkedScores(question, best, notes);
        case QuizQuestion::Kind::Single:
        case QuizQuestion::Kind::Multiple:
        case QuizQuestion::Kind::Description:
            break;
    }
    if (question.kind == QuizQuestion::Kind::Single) {
        const auto bestCount =
            std::count_if(answers.begin(), answers.end(),
                          [best](const QuizAnswer& a) { return a.fraction == best; });
        if (bestCount == static_cast<long>(answers.size())) {
            notes.push_back({question.line, "вопрос пропущен: все его ответы верны"});
            return std::nullopt;
        }
        return MarkedScores(question, best, notes);
    }
    if (!anyWrong) {
        notes.push_back({question.line,
                         "вопрос пропущен: все его ответы верны, отметив все, "
                         "получишь полный балл"});
        return std::nullopt;
    }
    std::vector<int> scores = MarkedScores(question, 100, notes);
    if (!anyCost) {
        // Free wrong answers would let ticking every box reach the full score.
        const int cost = *std::min_element(scores.begin(), scores.end(), [](int a, int b) {
            return (a > 0 ? a : 1 << 30) < (b > 0 ? b : 1 << 30);
        });
        for (int& score : scores) {
            if (score == 0) score = -cost;
        }
        notes.push_back({question.line,
                         "неверные ответы ничего не стоили; в тесте каждый из "
                         "них стоит " +
                             std::to_string(-cost) +
                             ", иначе, "
                             "отметив все, получишь полный балл"});
    }
    return scores;
}

// The position after which a question's or answer's text ends: the next ANSWER, QUESTION,
// DIVISION or /DIVISION tag, or the end of the text.
int TextEnd(const TestSource& source, int from, bool stopAtAnswer) {
    for (int p = source.NextTagStart(from - 1); p != -1; p = source.NextTagStart(p)) {
        const int kind = source.TagKind(p);
        if (kind == kTagQuestion || kind == kTagDivision || kind == kTagDivisionEnd ||
            (stopAtAnswer && kind == kTagAnswer)) {
            return p;
        }
    }
    return source.LastIndex() + 1;
}

// A text without the INSERT tags in it, which other systems cannot fill in.
std::string WithoutInserts(const TestSource& source, int from, int to, bool& dropped) {
    std::string text;
    int p = from;
    for (int q = source.NextTagStart(from - 1); q != -1 && q < to; q = source.NextTagStart(q)) {
        if (source.TagKind(q) != kTagInsert) continue;
        text += source.Slice(p, q);
        p = source.TagEnd(q);
        dropped = true;
    }
    text += source.Slice(p, to);
    return TrimmedText(Cp1251ToDisplayUtf8(text));
}

// The text of the body before a division, shared by its questions: the text between
// from and to without the markup's own tags, and without the lines that hold an INSERT
// (the test's name, the pupil's), which other systems fill in their own way.
std::string SharedText(const TestSource& source, int from, int to, bool& droppedLines) {
    constexpr char kInsertMark = '\x01';
    std::string text;
    int p = from;
    for (int q = source.NextTagStart(from - 1); q != -1 && q < to; q = source.NextTagStart(q)) {
        const int kind = source.TagKind(q);
        if (kind < 0) continue;
        text += source.Slice(p, q);
        if (kind == kTagInsert) text += kInsertMark;
        p = std::min(source.TagEnd(q), to);
        if (p == -1) return {};
    }
    text += source.Slice(p, to);
    std::string kept;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.find(kInsertMark) != std::string_view::npos) {
            droppedLines = true;
        } else {
            kept += line;
            kept += '\n';
        }
        start = end + 1;
    }
    return TrimmedText(Cp1251ToDisplayUtf8(kept));
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - std::min(at, text.size()) < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (AsciiUpper(static_cast<unsigned char>(text[at + k])) !=
            AsciiUpper(static_cast<unsigned char>(word[k]))) {
            return false;
        }
    }
    return true;
}

// The bytes of a picture file: a regular file of at most 16 MB. A FIFO or a device under
// the name is refused, and never blocks the opening.
std::optional<std::string> PictureBytes(const std::filesystem::path& path) {
    constexpr off_t kLargest = 16 * 1024 * 1024;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd == -1) return std::nullopt;
    struct stat status {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargest) {
        std::string read(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t done = 0;
        while (done < read.size()) {
            const ssize_t got = ::read(fd, read.data() + done, read.size() - done);
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        read.resize(done);
        bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

// The pictures of the test's texts taken into the bank: each <img> whose src is a path
// beside the test gets the file's bytes and a reference of the bank in its place. A
// picture that cannot be read is noted and keeps its path.
class PictureCollector {
public:
    PictureCollector(const std::string& testFolder, QuizReading& reading)
        : m_folder(testFolder), m_reading(reading) {}

    std::string Collect(std::string text, int line) {
        for (std::size_t at = text.find('<'); at != std::string::npos;
             at = text.find('<', at + 1)) {
            if (!StartsWithNoCase(text, at, "<img")) continue;
            const std::size_t end = text.find('>', at);
            if (end == std::string::npos) break;
            std::size_t src = at;
            while ((src = text.find_first_of("sS", src + 1)) < end &&
                   !(StartsWithNoCase(text, src, "src") &&
                     IsAsciiSpace(static_cast<unsigned char>(text[src - 1])))) {
            }
            if (src >= end) continue;
            std::size_t value = src + 3;
            while (value < end &&
                   (IsAsciiSpace(static_cast<unsigned char>(text[value])) || text[value] == '='))
                ++value;
            const bool quoted = text[value] == '"' || text[value] == '\'';
            const std::size_t valueStart = quoted ? value + 1 : value;
            const std::size_t valueEnd = quoted ? text.find(text[value], valueStart)
                                                : text.find_first_of(" \t\r\n>", valueStart);
            if (valueEnd == std::string::npos || valueEnd > end) continue;
            const std::string path = text.substr(valueStart, valueEnd - valueStart);
            const std::optional<std::string> name = Picture(path, line);
            if (!name) continue;
            const std::string reference = std::string(kPictureReference) + *name;
            text.replace(valueStart, valueEnd - valueStart, reference);
        }
        return text;
    }

private:
    std::optional<std::string> Picture(const std::string& path, int line) {
        if (path.starts_with(kPictureReference)) return std::nullopt;
        const bool local = !path.empty() && path.find("://") == std::string::npos &&
                           !path.starts_with("data:") && !path.starts_with('/');
        if (!local) {
            if (!path.starts_with("data:")) {
                m_reading.notes.push_back(
                    {line, "картинка «" + path + "» не из папки теста и не вкладывается"});
            }
            return std::nullopt;
        }
        const std::filesystem::path file =
            std::filesystem::path(m_folder) /
            PercentDecodedText(path.substr(0, path.find_first_of("?#")));
        const std::optional<std::string> read = PictureBytes(file);
        if (!read) {
            m_reading.notes.push_back(
                {line, "картинка «" + path + "» не читается и не вкладывается"});
            return std::nullopt;
        }
        std::string bytes = *read;
        QuizPicture* known = nullptr;
        for (QuizPicture& picture : m_reading.quiz.pictures) {
            if (picture.source == path && picture.bytes == bytes) known = &picture;
        }
        if (known != nullptr) return known->name;
        const std::string name = AddPicture(m_reading.quiz, path, std::move(bytes));
        for (QuizPicture& picture : m_reading.quiz.pictures) {
            if (picture.name == name) picture.source = path;
        }
        return name;
    }

    std::string m_folder;
    QuizReading& m_reading;
};

QuizQuestion::Kind QuizKindOf(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::Choices:
            return QuizQuestion::Kind::Multiple;
        case AnswerKind::Text:
            return QuizQuestion::Kind::ShortAnswer;
        case AnswerKind::Number:
            return QuizQuestion::Kind::Numerical;
        case AnswerKind::Order:
            return QuizQuestion::Kind::Ordering;
        case AnswerKind::Match:
            return QuizQuestion::Kind::Matching;
        case AnswerKind::OneChoice:
            break;
    }
    return QuizQuestion::Kind::Single;
}

// What the answer's tag at a adds for the question's kind to the answer last read: a
// number written with a point and its tolerance, a pair's right side.
void ReadKindAttributes(const TestSource& source, int a, QuizQuestion& question,
                        QuizReading& reading) {
    QuizAnswer& answer = question.answers.back();
    if (question.kind == QuizQuestion::Kind::Numerical) {
        const int start = source.TagEnd(a);
        const std::optional<double> value =
            ReadTypedNumber(PlainTextFromHtml(source.Slice(start, TextEnd(source, start, true))));
        if (value) {
            answer.text = WriteSignificant(*value, 12);
        } else {
            reading.notes.push_back(
                {question.line, "ответ «" + answer.text + "» числового вопроса — не число"});
        }
        answer.tolerance =
            std::abs(ReadTypedNumber(source.AttributeValue(a, "tolerance")).value_or(0));
    } else if (question.kind == QuizQuestion::Kind::Matching) {
        std::string match = Cp1251ToDisplayUtf8(source.AttributeValue(a, "match"));
        // A blank the markup writes as a reference, so that the scanner reads no word of the
        // value as an attribute's name.
        for (std::size_t at; (at = match.find("&#32;")) != std::string::npos;) {
            match.replace(at, 5, " ");
        }
        answer.match = TrimmedText(match);
    }
}

}  // namespace

double QuizMarkup::NearestGrade(double fraction) {
    const double size = std::min(std::abs(fraction), 100.0);
    double nearest = 0;
    for (const double grade : kGrades) {
        if (std::abs(grade - size) < std::abs(nearest - size)) nearest = grade;
    }
    return fraction < 0 ? -nearest : nearest;
}

std::string QuizMarkup::WriteTest(const Quiz& quiz, std::string_view title,
                                  std::string_view journalName, std::string_view picturesFolder,
                                  std::vector<QuizNote>& notes) {
    std::string out =
        "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=utf-8\">\n<title>" +
        MarkupText(title) +
        "</title>\n"
        "<mark score=\"0\">2</mark>\n<mark score=\"50%\">3</mark>\n"
        "<mark score=\"70%\">4</mark>\n<mark score=\"90%\">5</mark>\n"
        "</head>\n<body>\n<log file=\"" +
        HtmlEscape(journalName) + "\">\n<h2><insert item=\"testname\"></h2>\n";
    const MarkupContext context{quiz, picturesFolder, notes};
    for (const QuizCategory& category : quiz.categories) {
        // A description ends the division before it and stands before the next one.
        std::string questions;
        int count = 0;
        const auto closeDivision = [&] {
            if (count == 0) return;
            out += "<division inquire=\"" + std::to_string(count) + "\"";
            if (!category.name.empty()) out += " category=\"" + HtmlEscape(category.name) + "\"";
            out += ">\n" + questions + "</division>\n";
            questions.clear();
            count = 0;
        };
        for (const QuizQuestion& question : category.questions) {
            if (question.kind == QuizQuestion::Kind::Description) {
                closeDivision();
                out += context.Text(question.text) + "\n";
                continue;
            }
            std::optional<std::vector<int>> scores = ScoresForMarkup(question, notes);
            if (!scores) continue;
            questions += QuestionMarkup(question, *scores, context);
            ++count;
        }
        closeDivision();
    }
    out += "</body>\n</html>\n";
    return out;
}

QuizReading QuizMarkup::ReadTest(const TestSource& source, const std::string& testFolder) {
    QuizReading reading;
    PictureCollector pictures(testFolder, reading);
    const auto feedbackOf = [&source](int p) {
        return TrimmedText(Cp1251ToDisplayUtf8(source.AttributeValue(p, "feedback")));
    };
    int sharedStart = -1;  // where the body's text before the next division starts
    bool droppedShared = false;
    const TextLocator locator(source.Text(), source.Shifts());
    const std::string title = source.TestTitle();
    if (source.FindTag(0, "title") != -1)
        reading.quiz.title = TrimmedText(Cp1251ToDisplayUtf8(title));
    if (source.FindTag(0, "mark") != -1) {
        reading.notes.push_back({0,
                                 "оценки теста (теги MARK) не переносятся: в других "
                                 "системах оценки задаются иначе"});
    }
    int p = source.At(0) == '<' ? 0 : source.NextTagStart(0);
    QuizCategory* category = nullptr;
    int eligible = 0;
    int divisionLine = 0;
    int asked = 1;
    const auto closeDivision = [&] {
        if (category != nullptr && asked < eligible) {
            reading.notes.push_back(
                {divisionLine, "раздел задаёт " + std::to_string(std::max(asked, 0)) + " из " +
                                   std::to_string(eligible) + " вопросов; переносятся все"});
        }
        category = nullptr;
    };
    bool skippedDivision = false;
    for (; p != -1; p = source.NextTagStart(p)) {
        const int kind = source.TagKind(p);
        if (kind == kTagBody) {
            sharedStart = source.TagEnd(p);
        } else if (kind == kTagDivision) {
            closeDivision();
            const int from = sharedStart;
            sharedStart = -1;
            skippedDivision = source.FindAttribute(p, "skip");
            if (skippedDivision) continue;
            reading.quiz.categories.push_back({});
            category = &reading.quiz.categories.back();
            category->name = Cp1251ToDisplayUtf8(source.AttributeValue(p, "category"));
            if (category->name.empty()) {
                category->name = CategoryPathPart(reading.quiz.title) + "/Раздел " +
                                 std::to_string(reading.quiz.categories.size());
            }
            asked = source.FindAttribute(p, "inquire") ? source.AttributeInt(p, "inquire") : 1;
            eligible = 0;
            divisionLine = locator.Locate(p).line;
            const std::string shared =
                from == -1 ? std::string() : SharedText(source, from, p, droppedShared);
            if (!shared.empty()) {
                QuizQuestion description;
                description.kind = QuizQuestion::Kind::Description;
                description.line = divisionLine;
                description.text = pictures.Collect(shared, divisionLine);
                category->questions.push_back(std::move(description));
            }
        } else if (kind == kTagDivisionEnd) {
            closeDivision();
            skippedDivision = false;
            sharedStart = source.TagEnd(p);
        } else if (kind == kTagQuestion && category == nullptr && !skippedDivision &&
                   !source.FindAttribute(p, "skip")) {
            reading.notes.push_back({locator.Locate(p).line,
                                     "вопрос вне раздела не задаётся "
                                     "и не переносится"});
            sharedStart = -1;  // the text after it is its own
        } else if (kind == kTagQuestion && category != nullptr && !skippedDivision &&
                   !source.FindAttribute(p, "skip")) {
            ++eligible;
            QuizQuestion question;
            question.line = locator.Locate(p).line;
            question.kind = QuizKindOf(QuestionKind(source, p));
            question.name = Cp1251ToDisplayUtf8(source.AttributeValue(p, "name"));
            question.feedback = feedbackOf(p);
            const int textStart = source.TagEnd(p);
            const int textEnd = TextEnd(source, textStart, true);
            bool dropped = false;
            question.text = pictures.Collect(WithoutInserts(source, textStart, textEnd, dropped),
                                             question.line);
            std::vector<int> scores;
            for (int a = textEnd; a != -1 && source.TagKind(a) == kTagAnswer;
                 a = TextEnd(source, source.TagEnd(a), true)) {
                const int answerStart = source.TagEnd(a);
                if (answerStart == -1) break;
                scores.push_back(source.AttributeInt(a, "score"));
                question.answers.push_back(
                    {pictures.Collect(WithoutInserts(source, answerStart,
                                                     TextEnd(source, answerStart, true), dropped),
                                      question.line),
                     0, feedbackOf(a)});
                ReadKindAttributes(source, a, question, reading);
            }
            if (dropped) {
                reading.notes.push_back({question.line,
                                         "элементы INSERT в тексте вопроса не "
                                         "переносятся"});
            }
            // Fractions: of the best answer (one choice) or of all right ones together.
            double whole = 0;
            for (const int score : scores) {
                whole = question.kind == QuizQuestion::Kind::Multiple
                            ? whole + std::max(score, 0)
                            : std::max<double>(whole, score);
            }
            for (std::size_t i = 0; i < scores.size(); ++i) {
                const double exact = whole > 0 ? scores[i] * 100.0 / whole : 0;
                const double grade = NearestGrade(exact);
                question.answers[i].fraction = grade;
                if (std::abs(grade - exact) > 0.001) {
                    reading.notes.push_back(
                        {question.line, "оценка " + std::to_string(scores[i]) + " ответа " +
                                            std::to_string(i + 1) + " (" + Number(exact) +
                                            " %) округлена до " + Number(grade) + " %"});
                }
            }
            if (whole <= 0) {
                reading.notes.push_back({question.line, "у вопроса нет ответа с баллами"});
            }
            // The mark that gives these scores back when the bank is read in again: the
            // question's worth (its best score, or all its right ones together) over the
            // worth the fractions give it on their own.
            if (whole > 0) {
                const std::vector<int> own = ScoresOf(question.answers, 100);
                long long ownWorth = 0;
                for (const int score : own) {
                    ownWorth = question.kind == QuizQuestion::Kind::Multiple
                                   ? ownWorth + std::max(score, 0)
                                   : std::max<long long>(ownWorth, score);
                }
                if (ownWorth > 0) {
                    question.mark =
                        std::max(1.0, std::round(whole / static_cast<double>(ownWorth)));
                }
            }
            category->questions.push_back(std::move(question));
        }
    }
    closeDivision();
    if (droppedShared) {
        reading.notes.push_back({0,
                                 "строки текста перед разделами с элементами INSERT (название "
                                 "теста, имя тестируемого) не переносятся"});
    }
    // A test of one division is one category named as the test.
    auto& categories = reading.quiz.categories;
    const std::string titlePart = CategoryPathPart(reading.quiz.title);
    if (categories.size() == 1 && categories[0].name == titlePart + "/Раздел 1") {
        categories[0].name = titlePart;
    }
    return reading;
}

}  // namespace ardo
