#include "authoring/GiftFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "authoring/ImportText.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

constexpr std::string_view kSpecial = "~=#{}:";

// The position of the next c at or after from that no backslash escapes, or npos.
std::size_t FindUnescaped(std::string_view text, char c, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == c) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            if (next == 'n') {
                out += '\n';
            } else {
                if (kSpecial.find(next) == std::string_view::npos && next != '\\') out += '\\';
                out += next;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c == '\n') {
            out += "\\n";  // a blank line would end the item
        } else {
            if (kSpecial.find(c) != std::string_view::npos || c == '\\') out += '\\';
            out += c;
        }
    }
    return out;
}

struct Item {
    int line = 0;
    std::string text;  // its lines joined by line feeds
    std::string category;
};

// The text as the format marker says: [html] and [moodle] are HTML, [plain] and
// [markdown] plain text; no marker is Moodle's own format, which is HTML too.
std::string TextAsHtml(std::string_view text, bool plain) {
    const std::string unescaped = TrimmedText(Unescaped(text));
    return plain ? HtmlEscape(unescaped) : unescaped;
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

// Reads one item; false with the error set when it is malformed, true with the question
// unset when it is of a kind that is left out (noted).
bool ReadItem(const Item& item, std::optional<QuizQuestion>& question, QuizReading& reading) {
    const std::string_view text = item.text;
    const std::size_t open = FindUnescaped(text, '{');
    if (open == std::string_view::npos) {
        reading.notes.push_back({item.line, "описание без ответов пропущено"});
        return true;
    }
    const std::size_t close = FindUnescaped(text, '}', open + 1);
    if (close == std::string_view::npos) {
        reading.error = QuizNote{item.line, "блок ответов «{» не закрыт знаком «}»"};
        return false;
    }
    if (FindUnescaped(text, '{', close + 1) != std::string_view::npos) {
        reading.error = QuizNote{item.line,
                                 "у вопроса второй блок ответов «{…}»; разделите "
                                 "вопросы пустой строкой"};
        return false;
    }

    QuizQuestion q;
    q.line = item.line;
    std::string_view head = text.substr(0, open);
    std::size_t start = 0;
    while (start < head.size() && (head[start] == ' ' || head[start] == '\t')) ++start;
    head.remove_prefix(start);
    if (head.starts_with("::")) {
        const std::size_t end = head.find("::", 2);
        if (end == std::string_view::npos) {
            reading.error = QuizNote{item.line, "название вопроса «::» не закрыто"};
            return false;
        }
        q.name = TrimmedText(Unescaped(head.substr(2, end - 2)));
        head.remove_prefix(end + 2);
    }
    std::string_view tail = text.substr(close + 1);
    bool plain = false;
    const std::string headText = TrimmedText(head);
    std::string_view body = headText;
    for (const std::string_view marker : {"[html]", "[moodle]", "[plain]", "[markdown]"}) {
        if (StartsWithNoCase(body, marker)) {
            plain = marker == "[plain]" || marker == "[markdown]";
            body.remove_prefix(marker.size());
        }
    }
    q.text = TextAsHtml(body, plain);
    const std::string after = TextAsHtml(tail, plain);
    if (!after.empty()) q.text += " _____ " + after;  // a missing-word item

    const std::string inner = TrimmedText(text.substr(open + 1, close - open - 1));
    if (inner.empty()) {
        reading.notes.push_back({item.line, "вопрос-эссе пропущен"});
        return true;
    }
    if (inner.front() == '#') {
        reading.notes.push_back({item.line, "числовой вопрос пропущен"});
        return true;
    }
    const std::string word = TrimmedText(inner.substr(0, inner.find('#')));
    for (const auto& [name, right] :
         {std::pair{"T", true}, {"TRUE", true}, {"F", false}, {"FALSE", false}}) {
        if (word.size() == std::string_view(name).size() && StartsWithNoCase(word, name)) {
            q.answers = {{"Верно", right ? 100.0 : 0.0}, {"Неверно", right ? 0.0 : 100.0}};
            question = std::move(q);
            return true;
        }
    }
    if (inner.front() != '=' && inner.front() != '~') {
        reading.error =
            QuizNote{item.line, "ответ должен начинаться с «=» (верный) или «~» (другой)"};
        return false;
    }

    // The answers: each from an unescaped "=" or "~" to the next.
    int rightMarks = 0;
    int otherMarks = 0;
    std::size_t i = 0;
    while (i < inner.size()) {
        const char marker = inner[i];
        std::size_t next = i + 1;
        // Up to the next "=" or "~" that no backslash escapes.
        while (next < inner.size() && inner[next] != '=' && inner[next] != '~') {
            if (inner[next] == '\\') ++next;
            ++next;
        }
        next = std::min(next, inner.size());
        std::string_view answer = std::string_view(inner).substr(i + 1, next - i - 1);
        if (answer.find("->") != std::string_view::npos) {
            reading.notes.push_back({item.line, "вопрос на соответствие пропущен"});
            return true;
        }
        double fraction = marker == '=' ? 100 : 0;
        if (answer.starts_with('%')) {
            const std::size_t end = answer.find('%', 1);
            if (end == std::string_view::npos) {
                reading.error = QuizNote{item.line, "вес ответа «%…%» не закрыт"};
                return false;
            }
            fraction = std::strtod(std::string(answer.substr(1, end - 1)).c_str(), nullptr);
            answer.remove_prefix(end + 1);
        }
        const std::size_t feedback = FindUnescaped(answer, '#');
        if (feedback != std::string_view::npos) answer = answer.substr(0, feedback);
        q.answers.push_back({TextAsHtml(answer, plain), fraction});
        (marker == '=' ? rightMarks : otherMarks) += 1;
        i = next;
    }
    if (otherMarks == 0) {
        reading.notes.push_back({item.line, "вопрос с кратким ответом пропущен"});
        return true;
    }
    if (rightMarks > 1) {
        reading.notes.push_back({item.line,
                                 "вопрос с несколькими «=» пропущен: в вопросе с "
                                 "одним ответом верный ответ один"});
        return true;
    }
    const auto positive = std::count_if(q.answers.begin(), q.answers.end(),
                                        [](const QuizAnswer& a) { return a.fraction > 0; });
    if (positive == 0) {
        reading.error = QuizNote{item.line, "у вопроса нет верного ответа («=» или вес больше 0)"};
        return false;
    }
    if (rightMarks == 0 && positive > 1) q.kind = QuizQuestion::Kind::Multiple;
    question = std::move(q);
    return true;
}

std::string WeightText(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", fraction);
    return text;
}

}  // namespace

QuizReading GiftFormat::Read(std::string_view bytes) {
    QuizReading reading;
    const std::vector<std::string> lines = ImportLines(bytes);
    std::vector<Item> items;
    std::string category;
    bool inItem = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string line = TrimmedText(lines[n]);
        if (line.starts_with("//")) continue;
        if (line.empty()) {
            inItem = false;
            continue;
        }
        if (!inItem && StartsWithNoCase(line, "$CATEGORY:")) {
            category = TrimmedText(line.substr(10));
            continue;
        }
        if (!inItem) {
            items.push_back({static_cast<int>(n + 1), {}, category});
            inItem = true;
        } else {
            items.back().text += '\n';
        }
        items.back().text += lines[n];
    }

    for (const Item& item : items) {
        std::optional<QuizQuestion> question;
        if (!ReadItem(item, question, reading)) return reading;
        if (!question) continue;
        auto& categories = reading.quiz.categories;
        if (categories.empty() || categories.back().name != item.category) {
            categories.push_back({item.category, {}});
        }
        categories.back().questions.push_back(std::move(*question));
    }
    reading.quiz.title = TitleFromCategories(reading.quiz);
    return reading;
}

std::string GiftFormat::Write(const Quiz& quiz) {
    std::string out;
    if (!quiz.title.empty()) out += "// " + Escaped(quiz.title) + "\n\n";
    for (const QuizCategory& category : quiz.categories) {
        if (!category.name.empty()) out += "$CATEGORY: " + category.name + "\n\n";
        for (const QuizQuestion& question : category.questions) {
            if (!question.name.empty()) out += "::" + Escaped(question.name) + "::";
            out += "[html]" + Escaped(question.text) + " {\n";
            for (const QuizAnswer& answer : question.answers) {
                const bool right =
                    question.kind == QuizQuestion::Kind::Single && answer.fraction == 100;
                if (right) {
                    out += "\t=";
                } else if (answer.fraction != 0) {
                    out += "\t~%" + WeightText(answer.fraction) + "%";
                } else {
                    out += "\t~";
                }
                out += Escaped(answer.text) + "\n";
            }
            out += "}\n\n";
        }
    }
    return out;
}

}  // namespace ardo
