#include "authoring/GiftFormat.h"

#include <algorithm>
#include <cmath>

#include "assessment/TypedAnswer.h"
#include "authoring/ImportText.h"
#include "text/HtmlText.h"
#include "text/NumberText.h"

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

// Cuts a leading format marker off the text; true when it makes the text plain. Without a
// marker, plain stays as it was.
void CutMarker(std::string_view& text, bool& plain) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    for (const std::string_view marker : {"[html]", "[moodle]", "[plain]", "[markdown]"}) {
        if (StartsWithNoCase(text.substr(start), marker)) {
            plain = marker == "[plain]" || marker == "[markdown]";
            text.remove_prefix(start + marker.size());
            return;
        }
    }
}

// An answer's or feedback's text: a marker of its own wins over the question's.
std::string PartAsHtml(std::string_view text, bool plain) {
    CutMarker(text, plain);
    return TextAsHtml(text, plain);
}

// The position of "####" (the feedback of the whole question) that no backslash escapes.
std::size_t FindGeneralFeedback(std::string_view text) {
    for (std::size_t i = FindUnescaped(text, '#'); i != std::string_view::npos;
         i = FindUnescaped(text, '#', i + 1)) {
        if (text.substr(i, 4) == "####") return i;
    }
    return std::string_view::npos;
}

// A quoted piece of a text for a note, cut when long.
std::string Excerpt(std::string_view text) {
    constexpr std::size_t kLongest = 30;
    std::string cut = TrimmedText(text);
    if (cut.size() > kLongest) {
        std::size_t end = kLongest;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
        cut = cut.substr(0, end) + "…";
    }
    return "«" + cut + "»";
}

// One answer of a numerical item: "3.5", "3.5:0.05" (within 0.05 of it) or "3..4" (the
// range, as its midpoint within half its width). A decimal comma is read too.
std::optional<QuizAnswer> NumericAnswer(std::string_view spec) {
    QuizAnswer answer;
    const std::size_t range = spec.find("..");
    if (range != std::string_view::npos) {
        const std::optional<double> from = ReadTypedNumber(spec.substr(0, range));
        const std::optional<double> to = ReadTypedNumber(spec.substr(range + 2));
        if (!from || !to) return std::nullopt;
        answer.text = WriteSignificant((*from + *to) / 2, 12);
        answer.tolerance = std::abs(*to - *from) / 2;
        return answer;
    }
    const std::size_t colon = spec.find(':');
    const std::optional<double> value = ReadTypedNumber(spec.substr(0, colon));
    if (!value) return std::nullopt;
    answer.text = WriteSignificant(*value, 12);
    if (colon != std::string_view::npos) {
        const std::optional<double> tolerance = ReadTypedNumber(spec.substr(colon + 1));
        if (!tolerance) return std::nullopt;
        answer.tolerance = std::abs(*tolerance);
    }
    return answer;
}

// The answers of a numerical item, what follows its "#": one number, or several each after
// "=" (with a weight "%50%") or "~", each with its feedback after "#". False with the
// piece that is no number.
bool ReadNumericAnswers(std::string_view spec, bool plain, QuizQuestion& q, std::string& bad) {
    q.kind = QuizQuestion::Kind::Numerical;
    const std::string whole = TrimmedText(spec);
    const std::string listed =
        whole.starts_with('=') || whole.starts_with('~') ? whole : "=" + whole;
    std::size_t i = 0;
    while (i < listed.size()) {
        std::size_t next = i + 1;
        while (next < listed.size() && listed[next] != '=' && listed[next] != '~') {
            if (listed[next] == '\\') ++next;
            ++next;
        }
        next = std::min(next, listed.size());
        std::string_view piece = std::string_view(listed).substr(i + 1, next - i - 1);
        double fraction = listed[i] == '=' ? 100 : 0;
        if (piece.starts_with('%')) {
            const std::size_t end = piece.find('%', 1);
            if (end == std::string_view::npos) break;
            fraction = ReadDecimal(piece.substr(1, end - 1)).value_or(0);
            piece.remove_prefix(end + 1);
        }
        const std::size_t feedback = FindUnescaped(piece, '#');
        std::optional<QuizAnswer> answer = NumericAnswer(Unescaped(piece.substr(0, feedback)));
        if (!answer) {
            bad = Excerpt(Unescaped(piece.substr(0, feedback)));
            return false;
        }
        answer->fraction = fraction;
        if (feedback != std::string_view::npos) {
            answer->feedback = PartAsHtml(piece.substr(feedback + 1), plain);
        }
        q.answers.push_back(std::move(*answer));
        i = next;
    }
    if (q.answers.empty()) bad = "«»";
    return !q.answers.empty();
}

// Reads the item into the question; false with a fault noted when it is malformed, true
// with the question unset when it is of a kind that is left out (noted).
bool ReadItem(const Item& item, std::optional<QuizQuestion>& question, QuizReading& reading) {
    const std::string_view text = item.text;
    const auto fault = [&reading, &item](std::string message) {
        reading.faults.push_back({item.line, std::move(message)});
        return false;
    };
    QuizQuestion q;
    q.line = item.line;
    const std::size_t open = FindUnescaped(text, '{');
    const std::size_t close =
        open == std::string_view::npos ? open : FindUnescaped(text, '}', open + 1);
    if (open != std::string_view::npos && close == std::string_view::npos) {
        return fault("блок ответов «{» не закрыт знаком «}»");
    }
    if (close != std::string_view::npos &&
        FindUnescaped(text, '{', close + 1) != std::string_view::npos) {
        return fault("у вопроса второй блок ответов «{…}»; разделите вопросы пустой строкой");
    }
    std::string_view head = text.substr(0, open);
    std::size_t start = 0;
    while (start < head.size() && (head[start] == ' ' || head[start] == '\t')) ++start;
    head.remove_prefix(start);
    if (head.starts_with("::")) {
        const std::size_t end = head.find("::", 2);
        if (end == std::string_view::npos) return fault("название вопроса «::» не закрыто");
        q.name = TrimmedText(Unescaped(head.substr(2, end - 2)));
        head.remove_prefix(end + 2);
    }
    bool plain = false;
    CutMarker(head, plain);
    q.text = TextAsHtml(head, plain);
    if (open == std::string_view::npos) {
        // A description: it asks nothing and stands before the questions after it.
        q.kind = QuizQuestion::Kind::Description;
        question = std::move(q);
        return true;
    }
    const std::string after = TextAsHtml(text.substr(close + 1), plain);
    if (!after.empty()) q.text += " _____ " + after;  // a missing-word item

    std::string inner = TrimmedText(text.substr(open + 1, close - open - 1));
    const std::size_t general = FindGeneralFeedback(inner);
    if (general != std::string::npos) {
        q.feedback = PartAsHtml(std::string_view(inner).substr(general + 4), plain);
        inner = TrimmedText(inner.substr(0, general));
    }
    if (inner.empty()) {
        reading.notes.push_back({item.line, "вопрос-эссе пропущен"});
        return true;
    }
    if (inner.front() == '#') {
        std::string bad;
        if (!ReadNumericAnswers(std::string_view(inner).substr(1), plain, q, bad)) {
            return fault("число " + bad +
                         " числового вопроса не прочитано: пишите 3.5, 3.5:0.1 (с допуском) или "
                         "3..4 (промежуток)");
        }
        question = std::move(q);
        return true;
    }
    const std::size_t wordEnd = FindUnescaped(inner, '#');
    const std::string word = TrimmedText(inner.substr(0, wordEnd));
    for (const auto& [name, right] :
         {std::pair{"T", true}, {"TRUE", true}, {"F", false}, {"FALSE", false}}) {
        if (word.size() == std::string_view(name).size() && StartsWithNoCase(word, name)) {
            // "#for a wrong choice#for the right one"
            std::string wrongFeedback;
            std::string rightFeedback;
            if (wordEnd != std::string::npos) {
                const std::string_view comments = std::string_view(inner).substr(wordEnd + 1);
                const std::size_t second = FindUnescaped(comments, '#');
                wrongFeedback = PartAsHtml(comments.substr(0, second), plain);
                if (second != std::string_view::npos) {
                    rightFeedback = PartAsHtml(comments.substr(second + 1), plain);
                }
            }
            q.answers = {{"Верно", right ? 100.0 : 0.0, right ? rightFeedback : wrongFeedback},
                         {"Неверно", right ? 0.0 : 100.0, right ? wrongFeedback : rightFeedback}};
            question = std::move(q);
            return true;
        }
    }
    if (inner.front() != '=' && inner.front() != '~') {
        return fault("ответ должен начинаться с «=» (верный) или «~» (другой)");
    }

    // The answers: each from an unescaped "=" or "~" to the next, as Moodle splits them,
    // even inside a feedback.
    int rightMarks = 0;
    int otherMarks = 0;
    int pairs = 0;  // answers written "left -> right"
    std::size_t i = 0;
    bool afterFeedback = false;  // the answer before this one has a feedback on its line
    std::vector<std::string> ambiguous;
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
        if (marker == '=' && afterFeedback &&
            (i == 0 || (inner[i - 1] != ' ' && inner[i - 1] != '\t') || rightMarks > 0)) {
            ambiguous.push_back(Excerpt(Unescaped(answer.substr(0, FindUnescaped(answer, '#')))));
        }
        double fraction = marker == '=' ? 100 : 0;
        if (answer.starts_with('%')) {
            const std::size_t end = answer.find('%', 1);
            if (end == std::string_view::npos) return fault("вес ответа «%…%» не закрыт");
            fraction = ReadDecimal(answer.substr(1, end - 1)).value_or(0);
            answer.remove_prefix(end + 1);
        }
        // Looked for once the weight is off the answer, so that its place is the answer's.
        const std::size_t arrow = answer.find("->");
        const std::size_t feedback =
            FindUnescaped(answer, '#', arrow == std::string_view::npos ? 0 : arrow);
        std::string answerFeedback;
        if (feedback != std::string_view::npos) {
            answerFeedback = PartAsHtml(answer.substr(feedback + 1), plain);
        }
        // A feedback that runs on to the next answer's marker on its own line.
        afterFeedback = feedback != std::string_view::npos &&
                        answer.substr(feedback).find('\n') == std::string_view::npos;
        if (arrow != std::string_view::npos) {
            // A pair: its left side (none for a right side that only adds to the list) and
            // its right side.
            const std::string_view right =
                answer.substr(arrow + 2, std::min(feedback, answer.size()) - arrow - 2);
            q.answers.push_back({PartAsHtml(answer.substr(0, arrow), plain), 0,
                                 std::move(answerFeedback), 0, PartAsHtml(right, plain)});
            q.answers.back().fraction = q.answers.back().text.empty() ? 0 : 100;
            ++pairs;
        } else {
            q.answers.push_back({PartAsHtml(answer.substr(0, feedback), plain), fraction,
                                 std::move(answerFeedback)});
        }
        (marker == '=' ? rightMarks : otherMarks) += 1;
        i = next;
    }
    if (pairs > 0) {
        if (pairs != static_cast<int>(q.answers.size()) || otherMarks > 0) {
            return fault("в вопросе на соответствие каждый ответ — пара «=слева -> справа»");
        }
        if (std::none_of(q.answers.begin(), q.answers.end(),
                         [](const QuizAnswer& a) { return !a.text.empty(); })) {
            return fault("в вопросе на соответствие нет ни одной пары с левой частью");
        }
        q.kind = QuizQuestion::Kind::Matching;
        question = std::move(q);
        return true;
    }
    if (otherMarks == 0) {
        // Only "=" answers: a short answer, each an accepted answer with its weight.
        q.kind = QuizQuestion::Kind::ShortAnswer;
        question = std::move(q);
        return true;
    }
    for (const std::string& piece : ambiguous) {
        reading.notes.push_back({item.line, "«=» после отзыва начинает новый верный ответ " +
                                                piece +
                                                ", так читает и Moodle; если «=» — часть отзыва, "
                                                "напишите «\\=»"});
    }
    if (rightMarks > 1) {
        reading.notes.push_back({item.line,
                                 "вопрос с несколькими «=» пропущен: в вопросе с "
                                 "одним ответом верный ответ один"});
        return true;
    }
    const auto positive = std::count_if(q.answers.begin(), q.answers.end(),
                                        [](const QuizAnswer& a) { return a.fraction > 0; });
    if (positive == 0) return fault("у вопроса нет верного ответа («=» или вес больше 0)");
    if (rightMarks == 0 && positive > 1) q.kind = QuizQuestion::Kind::Multiple;
    question = std::move(q);
    return true;
}

std::string WeightText(double fraction) {
    return WriteSignificant(fraction, 5);
}

// What starts an answer: "=" for a right one, "~" for a wrong one, with its weight where it
// has one. The typed answers and the pairs all stand after "=", a weight telling apart the
// answers worth less; a pair is always whole.
std::string AnswerMarker(QuizQuestion::Kind kind, double fraction) {
    if (kind == QuizQuestion::Kind::Matching) return "=";
    const bool listed =
        kind == QuizQuestion::Kind::ShortAnswer || kind == QuizQuestion::Kind::Numerical;
    if (listed) return fraction == 100 ? "=" : "=%" + WeightText(fraction) + "%";
    if (kind == QuizQuestion::Kind::Single && fraction == 100) return "=";
    return fraction != 0 ? "~%" + WeightText(fraction) + "%" : "~";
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
        if (!ReadItem(item, question, reading) || !question) continue;
        auto& categories = reading.quiz.categories;
        if (categories.empty() || categories.back().name != item.category) {
            categories.push_back({item.category, {}});
        }
        categories.back().questions.push_back(std::move(*question));
    }
    reading.quiz.title = TitleFromCategories(reading.quiz);
    return reading;
}

std::string GiftFormat::Write(const Quiz& quiz, std::vector<QuizNote>& notes) {
    std::vector<std::string> noted;  // the pictures named already
    // GIFT carries no files: a picture keeps the path it had, and a note names it.
    const auto withoutPictures = [&](std::string text, int line) {
        for (const QuizPicture& picture : quiz.pictures) {
            const std::string reference = std::string(kPictureReference) + picture.name;
            bool found = false;
            for (std::size_t at; (at = text.find(reference)) != std::string::npos;) {
                text.replace(at, reference.size(), picture.source);
                found = true;
            }
            if (found && std::find(noted.begin(), noted.end(), picture.name) == noted.end()) {
                noted.push_back(picture.name);
                notes.push_back({line, "картинка «" + picture.source +
                                           "» в GIFT не переносится: загрузите её в Moodle "
                                           "отдельно"});
            }
        }
        return Escaped(text);
    };
    std::string out;
    if (!quiz.title.empty()) out += "// " + Escaped(quiz.title) + "\n\n";
    for (const QuizCategory& category : quiz.categories) {
        if (!category.name.empty()) out += "$CATEGORY: " + category.name + "\n\n";
        for (const QuizQuestion& question : category.questions) {
            if (question.kind == QuizQuestion::Kind::Ordering) {
                notes.push_back({question.line,
                                 "вопрос на порядок в GIFT не переносится: в этом формате нет "
                                 "такого типа; он есть в Moodle XML"});
                continue;
            }
            if (!question.name.empty()) out += "::" + Escaped(question.name) + "::";
            out += "[html]" + withoutPictures(question.text, question.line);
            if (question.kind == QuizQuestion::Kind::Description) {
                out += "\n\n";
                continue;
            }
            const bool numerical = question.kind == QuizQuestion::Kind::Numerical;
            out += numerical ? " {#\n" : " {\n";
            for (const QuizAnswer& answer : question.answers) {
                out += "\t" + AnswerMarker(question.kind, answer.fraction);
                if (numerical) {
                    out += Escaped(answer.text);
                    if (answer.tolerance != 0) out += ":" + WriteSignificant(answer.tolerance, 12);
                } else {
                    std::string text = withoutPictures(answer.text, question.line);
                    // A text that starts with "%" would be read as a weight; its "#" escaped,
                    // as a feedback would start there.
                    if (text.starts_with('%')) text.replace(0, 1, "&\\#37;");
                    out += text;
                    if (question.kind == QuizQuestion::Kind::Matching) {
                        out += (text.empty() ? "-> " : " -> ") +
                               withoutPictures(answer.match, question.line);
                    }
                }
                if (!answer.feedback.empty()) {
                    out += " #" + withoutPictures(answer.feedback, question.line);
                }
                out += "\n";
            }
            if (!question.feedback.empty()) {
                out += "\t####" + withoutPictures(question.feedback, question.line) + "\n";
            }
            out += "}\n\n";
        }
    }
    return out;
}

}  // namespace ardo
