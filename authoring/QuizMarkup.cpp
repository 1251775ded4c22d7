#include "authoring/QuizMarkup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "assessment/QuestionType.h"
#include "authoring/ImportText.h"
#include "authoring/TextLocator.h"
#include "documents/Ascii.h"
#include "text/HtmlText.h"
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

bool StartsMarkupTag(std::string_view text, std::size_t lt) {
    std::size_t i = lt + 1;
    while (i < text.size() && !IsAsciiLetter(static_cast<unsigned char>(text[i])) &&
           text[i] != '/' && text[i] != '!') {
        ++i;
    }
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
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && StartsMarkupTag(text, i)) {
            out += "&lt;";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", value);
    return text;
}

// Integer scores in proportion to the fractions: each divided by the unit and multiplied by
// the least factor (up to 100) that makes them all whole, so 100/0 gives 1/0, 100/50 2/1
// and 50/50/-100 1/1/-2.
std::vector<int> ScoresOf(const std::vector<QuizAnswer>& answers, double unit) {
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
    return scores;
}

std::string QuestionMarkup(const QuizQuestion& question, const std::vector<int>& scores) {
    std::string out = "<question";
    if (question.kind == QuizQuestion::Kind::Multiple) out += " type=\"checkbox\"";
    if (!question.name.empty()) out += " name=\"" + HtmlEscape(question.name) + "\"";
    out += ">" + MarkupText(question.text) + "\n";
    for (std::size_t i = 0; i < question.answers.size(); ++i) {
        out += "<answer score=\"" + std::to_string(scores[i]) + "\">" +
               MarkupText(question.answers[i].text) + "\n";
    }
    return out;
}

// The scores of a question, or nothing (with a note) when the markup cannot score it as
// the bank does.
std::optional<std::vector<int>> ScoresForMarkup(const QuizQuestion& question,
                                                std::vector<QuizNote>& notes) {
    const auto& answers = question.answers;
    double best = 0;
    double smallestRight = 0;
    bool anyWrong = false;
    bool anyCost = false;
    for (const QuizAnswer& a : answers) {
        best = std::max(best, a.fraction);
        if (a.fraction > 0 && (smallestRight == 0 || a.fraction < smallestRight)) {
            smallestRight = a.fraction;
        }
        anyWrong = anyWrong || a.fraction <= 0;
        anyCost = anyCost || a.fraction < 0;
    }
    if (best <= 0) {
        notes.push_back({question.line, "вопрос пропущен: у него нет верного ответа"});
        return std::nullopt;
    }
    if (question.kind == QuizQuestion::Kind::Single) {
        const auto bestCount =
            std::count_if(answers.begin(), answers.end(),
                          [best](const QuizAnswer& a) { return a.fraction == best; });
        if (bestCount == static_cast<long>(answers.size())) {
            notes.push_back({question.line, "вопрос пропущен: все его ответы верны"});
            return std::nullopt;
        }
        return ScoresOf(answers, best);
    }
    if (!anyWrong) {
        notes.push_back({question.line,
                         "вопрос пропущен: все его ответы верны, отметив все, "
                         "получишь полный балл"});
        return std::nullopt;
    }
    std::vector<int> scores = ScoresOf(answers, smallestRight);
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
                                  std::string_view journalName, std::vector<QuizNote>& notes) {
    std::string out =
        "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=utf-8\">\n<title>" +
        MarkupText(title) +
        "</title>\n"
        "<mark score=\"0\">2</mark>\n<mark score=\"50%\">3</mark>\n"
        "<mark score=\"70%\">4</mark>\n<mark score=\"90%\">5</mark>\n"
        "</head>\n<body>\n<log file=\"" +
        HtmlEscape(journalName) + "\">\n<h2><insert item=\"testname\"></h2>\n";
    for (const QuizCategory& category : quiz.categories) {
        std::string questions;
        int count = 0;
        for (const QuizQuestion& question : category.questions) {
            const std::optional<std::vector<int>> scores = ScoresForMarkup(question, notes);
            if (!scores) continue;
            questions += QuestionMarkup(question, *scores);
            ++count;
        }
        if (count == 0) continue;
        out += "<division inquire=\"" + std::to_string(count) + "\"";
        if (!category.name.empty()) out += " category=\"" + HtmlEscape(category.name) + "\"";
        out += ">\n" + questions + "</division>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

QuizReading QuizMarkup::ReadTest(const TestSource& source) {
    QuizReading reading;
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
        if (kind == kTagDivision) {
            closeDivision();
            skippedDivision = source.FindAttribute(p, "skip");
            if (skippedDivision) continue;
            reading.quiz.categories.push_back({});
            category = &reading.quiz.categories.back();
            category->name = Cp1251ToDisplayUtf8(source.AttributeValue(p, "category"));
            if (category->name.empty()) {
                category->name = reading.quiz.title + "/Раздел " +
                                 std::to_string(reading.quiz.categories.size());
            }
            asked = source.FindAttribute(p, "inquire") ? source.AttributeInt(p, "inquire") : 1;
            eligible = 0;
            divisionLine = locator.Locate(p).line;
        } else if (kind == kTagDivisionEnd) {
            closeDivision();
            skippedDivision = false;
        } else if (kind == kTagQuestion && category == nullptr && !skippedDivision &&
                   !source.FindAttribute(p, "skip")) {
            reading.notes.push_back({locator.Locate(p).line,
                                     "вопрос вне раздела не задаётся "
                                     "и не переносится"});
        } else if (kind == kTagQuestion && category != nullptr && !skippedDivision &&
                   !source.FindAttribute(p, "skip")) {
            ++eligible;
            QuizQuestion question;
            question.line = locator.Locate(p).line;
            question.kind = IsCheckboxQuestion(source, p) ? QuizQuestion::Kind::Multiple
                                                          : QuizQuestion::Kind::Single;
            question.name = Cp1251ToDisplayUtf8(source.AttributeValue(p, "name"));
            const int textStart = source.TagEnd(p);
            const int textEnd = TextEnd(source, textStart, true);
            bool dropped = false;
            question.text = WithoutInserts(source, textStart, textEnd, dropped);
            std::vector<int> scores;
            for (int a = textEnd; a != -1 && source.TagKind(a) == kTagAnswer;
                 a = TextEnd(source, source.TagEnd(a), true)) {
                const int answerStart = source.TagEnd(a);
                if (answerStart == -1) break;
                scores.push_back(source.AttributeInt(a, "score"));
                question.answers.push_back(
                    {WithoutInserts(source, answerStart, TextEnd(source, answerStart, true),
                                    dropped),
                     0});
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
            category->questions.push_back(std::move(question));
        }
    }
    closeDivision();
    // A test of one division is one category named as the test.
    auto& categories = reading.quiz.categories;
    if (categories.size() == 1 && categories[0].name == reading.quiz.title + "/Раздел 1") {
        categories[0].name = reading.quiz.title;
    }
    return reading;
}

}  // namespace ardo
