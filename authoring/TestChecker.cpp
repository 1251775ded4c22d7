#include "authoring/TestChecker.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "assessment/QuestionAnswers.h"
#include "assessment/QuestionType.h"
#include "authoring/FindingQuote.h"
#include "authoring/QuestionKindChecks.h"
#include "authoring/QuestionMaximum.h"
#include "authoring/TextLocator.h"
#include "documents/Ascii.h"
#include "documents/FieldString.h"
#include "platform/FilePaths.h"
#include "text/Cp1251.h"
#include "text/Utf8Text.h"

namespace ardo {

namespace fs = std::filesystem;

namespace {

using Severity = Finding::Severity;

constexpr std::string_view kOutsideItems[] = {"username", "testname", "questionnumber", "timedate",
                                              "submitbutton"};
constexpr std::string_view kQuestionItems[] = {"username", "testname", "questionnumber",
                                               "timedate"};
// The attributes the program looks for in QUESTION and ANSWER tags, besides feedback.
constexpr std::string_view kQuestionAttributes[] = {"skip", "type", "name"};
constexpr std::string_view kAnswerAttributes[] = {"score", "tolerance", "match"};
constexpr std::string_view kTemplateItems[] = {"timedate", "testname", "username",      "misslist",
                                               "aprise",   "statinfo", "continuebutton"};

bool IsWholeNumber(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && IsAsciiSpace(static_cast<unsigned char>(value[i]))) ++i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < value.size() && IsAsciiDigit(static_cast<unsigned char>(value[i]))) ++i;
    return i > digits && i == value.size();
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsAsciiSpace(static_cast<unsigned char>(c)); });
}

struct Answer {
    int position = 0;
    int score = 0;
    AnswerSpan span;     // its text, once the walk is over
    bool paired = true;  // false for a match question's answer without text, a distractor
};

// A question that takes part: not skipped, in a division that is not skipped.
struct Question {
    int position = 0;
    AnswerKind kind = AnswerKind::OneChoice;
    std::vector<Answer> answers;

    // The most it can score, as the scoring counts it; a sum kept wide, since scores come
    // from the file.
    long long Maximum() const {
        std::vector<AnswerWorth> worths;
        worths.reserve(answers.size());
        for (const Answer& a : answers) worths.push_back({a.score, a.paired});
        return QuestionMaximum(kind, worths);
    }
};

struct Division {
    int position = 0;
    int asked = 1;               // how many of its questions a page asks
    std::vector<int> questions;  // indexes of its counted questions
};

struct Mark {
    int position = 0;
    bool hasScore = false;
    bool percent = false;
    int value = 0;
};

// One check of one loaded test: walks the text once, tag by tag, the way the page
// generator does, and records what it meets; the checks then look at what was recorded.
class CheckRun {
public:
    CheckRun(const TestSource& source, const std::string& testPath, bool answersReadable,
             Findings& findings)
        : m_source(source),
          m_testPath(testPath),
          m_answersReadable(answersReadable),
          m_locator(source.Text(), source.Shifts()),
          m_findings(findings),
          m_kindChecks(source, [this](Severity severity, int position, std::string code,
                                      std::string message) {
              Add(severity, position, std::move(code), std::move(message));
          }) {}

    void Run() {
        NoteConversion();
        CheckTitle();
        Walk();
        ReadAnswerTexts();
        CheckBody();
        CheckQuestions();
        CheckMarks();
    }

private:
    void Add(Severity severity, int position, std::string code, std::string message) {
        const TextLocator::Location where = m_locator.Locate(position);
        m_findings.push_back(
            {severity, m_testPath, where.line, where.column, std::move(code), std::move(message)});
    }

    // The value of an attribute as a browser reads it: any letter case, blanks around "=",
    // quotes protecting blanks. Tells what the teacher meant where the program's stricter
    // reading finds nothing.
    std::optional<std::string> LooseAttribute(int p, std::string_view name) const {
        const std::string_view tag = m_source.Slice(p, m_source.TagEnd(p));
        std::size_t i = 1;
        while (i < tag.size() && !IsAsciiSpace(static_cast<unsigned char>(tag[i]))) ++i;
        while (i < tag.size()) {
            while (i < tag.size() && (IsAsciiSpace(static_cast<unsigned char>(tag[i])) ||
                                      tag[i] == '/' || tag[i] == '>')) {
                ++i;
            }
            const std::size_t nameStart = i;
            while (i < tag.size() && !IsAsciiSpace(static_cast<unsigned char>(tag[i])) &&
                   tag[i] != '=' && tag[i] != '>') {
                ++i;
            }
            const std::string_view found = tag.substr(nameStart, i - nameStart);
            std::size_t k = i;
            while (k < tag.size() && IsAsciiSpace(static_cast<unsigned char>(tag[k]))) ++k;
            std::string value;
            if (k < tag.size() && tag[k] == '=') {
                ++k;
                while (k < tag.size() && IsAsciiSpace(static_cast<unsigned char>(tag[k]))) ++k;
                if (k < tag.size() && (tag[k] == '"' || tag[k] == '\'')) {
                    const char quote = tag[k++];
                    const std::size_t close = tag.find(quote, k);
                    const std::size_t stop = close == std::string_view::npos ? tag.size() : close;
                    value = tag.substr(k, stop - k);
                    k = stop + 1;
                } else {
                    const std::size_t start = k;
                    while (k < tag.size() && !IsAsciiSpace(static_cast<unsigned char>(tag[k])) &&
                           tag[k] != '>') {
                        ++k;
                    }
                    value = tag.substr(start, k - start);
                }
                i = k;
            }
            if (found.size() == name.size() &&
                std::equal(found.begin(), found.end(), name.begin(), [](char a, char b) {
                    return AsciiUpper(static_cast<unsigned char>(a)) ==
                           AsciiUpper(static_cast<unsigned char>(b));
                })) {
                return value;
            }
            if (found.empty()) ++i;
        }
        return std::nullopt;
    }

    // The program's reading of an attribute, with a finding where it reads something
    // other than what the teacher wrote. False when the attribute is not there at all.
    bool ReadAttribute(int p, std::string_view name, std::string& value) {
        const std::optional<std::string> meant = LooseAttribute(p, name);
        if (!m_source.FindAttribute(p, name)) {
            if (meant) {
                Add(Severity::Error, p, "attribute-not-read",
                    "Атрибут " + QuoteForFinding(name) +
                        " не прочитан: программа узнаёт имена атрибутов "
                        "только строчными буквами и с пробелом перед ними. Напишите " +
                        std::string(name) + "=\"" + Cp1251ToDisplayUtf8(*meant) + "\".");
            }
            return false;
        }
        value = m_source.AttributeValue(p, name);
        if (value.empty() && meant && !meant->empty()) {
            Add(Severity::Error, p, "value-not-read",
                "Значение " + std::string(name) + " " + QuoteForFinding(*meant) +
                    " программа читает как 0: она не допускает пробелов вокруг «=», а "
                    "значение без кавычек должно отделяться пробелом от «>». Напишите " +
                    std::string(name) + "=\"" + Cp1251ToDisplayUtf8(*meant) + "\".");
        }
        return true;
    }

    // Where each answer's text lies, which only the tags after it tell, and so which
    // answers of a match question are distractors.
    void ReadAnswerTexts() {
        for (Question& question : m_questions) {
            int end = -1;
            const std::vector<AnswerSpan> spans = QuestionAnswers(m_source, question.position, end);
            for (Answer& answer : question.answers) {
                const auto span = std::find_if(
                    spans.begin(), spans.end(),
                    [&answer](const AnswerSpan& s) { return s.position == answer.position; });
                if (span == spans.end()) continue;
                answer.span = *span;
                answer.paired =
                    question.kind != AnswerKind::Match || IsPairedAnswer(m_source, *span);
            }
        }
    }

    // The scanner ends every tag at its first ">", inside quotes too: a value such as
    // alt="a>b" ends the tag after "a", and the rest of the value becomes text of the page.
    // A feedback cut so is its own error, found with the feedback.
    void CheckQuotedTagEnd(int p, int kind) {
        if (kind == kTagComment || !LooksLikeTag(p)) return;
        if (kind == kTagAnswer && !m_answersReadable) return;  // its values tell the answers
        const int end = m_source.TagEnd(p) - 1;                // the ">"
        int q = p + 1;
        while (q < end) {
            const unsigned char c = m_source.At(q);
            if ((c != '"' && c != '\'') || !AfterEquals(q)) {
                ++q;
                continue;
            }
            int close = q + 1;
            while (close < end && m_source.At(close) != c) ++close;
            if (close < end) {
                q = close + 1;
                continue;
            }
            if (ValueGoesOnAfter(end, static_cast<char>(c)) && !IsFeedbackValue(p, kind, q)) {
                Add(Severity::Warning, end, "quoted-tag-end",
                    "Знак «>» внутри значения атрибута в кавычках: программа считает, что тег "
                    "кончается на нём, и остаток значения попадёт в текст страницы. Пишите "
                    "«>» в значении как &gt;.");
            }
            return;
        }
    }

    // Whether the quote at q opens a value: "=" stands before it, blanks aside.
    bool AfterEquals(int q) const {
        int before = q - 1;
        while (before > 0 && IsAsciiSpace(m_source.At(before))) --before;
        return m_source.At(before) == '=';
    }

    // Whether the quote left open before the tag's end at p closes after it, before the
    // next tag and on the same line: the value was meant to run on.
    bool ValueGoesOnAfter(int end, char quote) const {
        for (int q = end + 1; q <= m_source.LastIndex(); ++q) {
            const unsigned char c = m_source.At(q);
            if (c == static_cast<unsigned char>(quote)) return true;
            if (c == '<' || c == '\n') return false;
        }
        return false;
    }

    bool IsFeedbackValue(int p, int kind, int quote) const {
        if (kind != kTagQuestion && kind != kTagAnswer) return false;
        int position = 0;
        return m_source.FindAttribute(p, "feedback", &position) && position + 9 == quote;
    }

    void NoteConversion() {
        if (!m_source.WasUtf8() || m_source.ReferenceCount() == 0) return;
        for (const TextShift& shift : m_source.Shifts()) {
            if (shift.characters != 1) continue;
            const std::string_view reference =
                m_source.Slice(shift.position, shift.position + shift.bytes);
            Add(Severity::Note, shift.position, "utf8-references",
                "Файл в UTF-8; символов, которых нет в кодировке Windows-1251 (первый из них — " +
                    QuoteForFinding(reference) + "), в нём " +
                    std::to_string(m_source.ReferenceCount()) +
                    ". Программа передаёт их странице числовыми ссылками, и страница покажет "
                    "их верно; исправлять ничего не нужно.");
            return;
        }
    }

    void CheckTitle() {
        const int start = m_source.FindTag(0, "title");
        const int end = m_source.FindTag(0, "/title");
        if (start == -1 || end == -1 || m_source.TagEnd(start) > end) {
            Add(Severity::Error, start == -1 ? 0 : start, "no-title",
                "Нет названия теста: в списке тестов и на страницах он будет называться «Имя "
                "теста не обнаружено». Добавьте в начало <title>Название</title>.");
        } else if (IsBlank(m_source.Slice(m_source.TagEnd(start), end))) {
            Add(Severity::Warning, start, "empty-title",
                "Название теста пусто: в списке тестов его не различить. Напишите название "
                "между <title> и </title>.");
        }
    }

    // Whether the text at p starts a tag a browser or the program would take as one.
    bool LooksLikeTag(int p) const {
        const unsigned char next = m_source.At(p + 1);
        return IsAsciiLetter(next) || next == '/' || next == '!';
    }

    void Walk() {
        int p = m_source.At(0) == '<' ? 0 : m_source.NextTagStart(0);
        for (; p != -1; p = m_source.NextTagStart(p)) {
            if (m_source.TagEnd(p) == -1) {
                if (LooksLikeTag(p)) {
                    Add(Severity::Error, p, "unterminated-tag",
                        "Тег не закрыт знаком «>» до конца файла: всё после него пропадает со "
                        "страницы. Допишите «>».");
                }
                break;
            }
            const int kind = m_source.TagKind(p);
            if (m_openMark != -1 && kind != kTagMarkEnd) continue;  // the mark's own text
            CheckQuotedTagEnd(p, kind);
            OnTag(p, kind);
        }
        if (m_openMark != -1) {
            Add(Severity::Error, m_openMark, "unterminated-mark",
                "Оценка не закрыта тегом </mark>: страница теста обрывается на этом месте, "
                "без вопросов после него и без кнопки отправки ответов. Закройте её </mark>.");
        }
        if (m_openDivision != -1) {
            Add(Severity::Error, m_openDivision, "unterminated-division",
                "Раздел не закрыт тегом </division>: он забирает все вопросы до конца файла, "
                "а страница остаётся без кнопки отправки ответов. Закройте раздел "
                "</division>.");
        }
        EndDivision();
    }

    void OnTag(int p, int kind) {
        switch (kind) {
            case kTagMark:
                OnMark(p);
                break;
            case kTagMarkEnd:
                OnMarkEnd(p);
                break;
            case kTagBody:
                if (m_body == -1) m_body = p;
                break;
            case kTagBodyEnd:
                if (m_bodyEnd == -1) m_bodyEnd = p;
                break;
            case kTagDivision:
                OnDivision(p);
                break;
            case kTagDivisionEnd:
                EndDivision();
                m_openDivision = -1;
                m_divisionSkipped = false;
                m_question = -1;
                break;
            case kTagQuestion:
                OnQuestion(p);
                break;
            case kTagAnswer:
                OnAnswer(p);
                break;
            case kTagInsert:
                OnInsert(p);
                break;
            case kTagLog:
                OnLog(p);
                break;
            case kTagRes:
                OnResult(p);
                break;
            default:
                OnHtmlTag(p);
                break;
        }
    }

    void OnMark(int p) {
        m_openMark = p;
        Mark mark;
        mark.position = p;
        std::string value;
        mark.hasScore = ReadAttribute(p, "score", value);
        if (mark.hasScore) {
            mark.percent = !value.empty() && value.back() == '%';
            mark.value = value.empty() ? 0 : ParseAtoi(value);
            const std::string_view number =
                mark.percent ? std::string_view(value).substr(0, value.size() - 1) : value;
            if (!value.empty() && !IsWholeNumber(number)) {
                Add(Severity::Error, p, "score-not-number",
                    "Порог оценки " + QuoteForFinding(value) +
                        " — не целое число; программа читает его "
                        "как " +
                        std::to_string(mark.value) +
                        ". Напишите целое число баллов или "
                        "процентов (score=\"70%\").");
            }
            if (mark.percent && mark.value > 100) {
                Add(Severity::Error, p, "mark-above-100",
                    "Порог оценки " + QuoteForFinding(value) +
                        " выше 100 %: такую оценку не получит "
                        "никто. Исправьте порог.");
            }
        }
        m_marks.push_back(mark);
    }

    void OnMarkEnd(int p) {
        if (m_openMark == -1) return;
        if (IsBlank(m_source.Slice(m_source.TagEnd(m_openMark), p))) {
            Add(Severity::Error, m_openMark, "empty-mark",
                "У оценки нет текста: получивший её увидит пустое место. Напишите оценку "
                "между <mark> и </mark>.");
        }
        m_openMark = -1;
    }

    void OnDivision(int p) {
        if (m_openDivision != -1) return;  // its questions belong to the open division
        m_openDivision = p;
        m_question = -1;
        m_divisionSkipped = m_source.FindAttribute(p, "skip");
        if (m_divisionSkipped) return;
        Division division;
        division.position = p;
        std::string value;
        m_divisionHasInquire = ReadAttribute(p, "inquire", value);
        if (m_divisionHasInquire) {
            division.asked = value.empty() ? 0 : ParseAtoi(value);
            if (!value.empty() && !IsWholeNumber(value)) {
                Add(Severity::Error, p, "inquire-not-number",
                    "Число вопросов inquire " + QuoteForFinding(value) +
                        " — не целое число; программа "
                        "читает его как " +
                        std::to_string(division.asked) + ".");
            }
        }
        m_divisions.push_back(division);
        m_division = static_cast<int>(m_divisions.size()) - 1;
    }

    void EndDivision() {
        if (m_division == -1) return;
        Division& division = m_divisions[static_cast<std::size_t>(m_division)];
        const int eligible = static_cast<int>(division.questions.size());
        if (eligible == 0) {
            Add(Severity::Warning, division.position, "empty-division",
                "В разделе нет вопросов, которые задаются (все пропущены skip или их нет).");
        } else if (!m_divisionHasInquire && eligible > 1) {
            Add(Severity::Warning, division.position, "division-without-inquire",
                "У раздела нет inquire: из его " + std::to_string(eligible) +
                    " вопросов "
                    "задаётся ровно один. Чтобы задать все, напишите inquire=\"" +
                    std::to_string(eligible) + "\".");
        } else if (division.asked <= 0 && m_divisionHasInquire) {
            Add(Severity::Error, division.position, "division-asks-none",
                "inquire равен " + std::to_string(division.asked) +
                    ": из раздела не задаётся ни "
                    "одного вопроса. Напишите, сколько вопросов задать.");
        } else if (division.asked > eligible) {
            Add(Severity::Warning, division.position, "inquire-above-questions",
                "inquire=\"" + std::to_string(division.asked) +
                    "\" больше числа вопросов "
                    "раздела (" +
                    std::to_string(eligible) + "): задаются все " + std::to_string(eligible) +
                    ", по порядку файла, без выбора.");
        }
        division.asked = std::clamp(division.asked, 0, eligible);
        m_division = -1;
    }

    void OnQuestion(int p) {
        m_question = -1;
        if (m_openDivision != -1 && !m_divisionSkipped) CheckFeedback(p, kQuestionAttributes);
        const bool skipped = m_source.FindAttribute(p, "skip");
        if (m_openDivision == -1) {
            if (!skipped) {
                Add(Severity::Error, p, "question-outside-division",
                    "Вопрос стоит вне раздела: на странице он покажется простым текстом без "
                    "вариантов ответа, а оценка вопросов после него сдвинется на один. "
                    "Поместите его между <division> и </division>.");
            }
            return;
        }
        if (m_divisionSkipped || skipped) return;
        Question question;
        question.position = p;
        std::string type;
        ReadAttribute(p, "type", type);
        question.kind = AnswerKindOfType(type);
        m_kindChecks.CheckTypeValue(p, type);
        m_questions.push_back(question);
        m_question = static_cast<int>(m_questions.size()) - 1;
        m_divisions[static_cast<std::size_t>(m_division)].questions.push_back(m_question);
    }

    void OnAnswer(int p) {
        if (m_question == -1) return;
        CheckFeedback(p, kAnswerAttributes);
        Answer answer;
        answer.position = p;
        if (m_answersReadable) {
            std::string value;
            if (ReadAttribute(p, "score", value) && !value.empty()) {
                answer.score = ParseAtoi(value);
                if (!IsWholeNumber(value)) {
                    Add(Severity::Error, p, "score-not-number",
                        "Оценка ответа " + QuoteForFinding(value) +
                            " — не целое число; программа "
                            "засчитывает за него " +
                            std::to_string(answer.score) +
                            ". Напишите "
                            "целое число баллов.");
                }
            }
        }
        m_questions[static_cast<std::size_t>(m_question)].answers.push_back(answer);
    }

    // A feedback attribute as the program reads it: its value ends at the first '"' and the
    // tag at the first '>', and a word after a blank inside it is taken for an attribute
    // of that name when it stands before the real one (or is "skip").
    void CheckFeedback(int p, std::span<const std::string_view> attributes) {
        if (!m_answersReadable) return;
        int position = 0;
        const bool found = m_source.FindAttribute(p, "feedback", &position);
        const int valueStart = position + 10;  // after feedback="
        if (found && m_source.AttributeValue(p, "feedback").empty() &&
            m_source.At(position + 8) == '=' && m_source.At(position + 9) == '"' &&
            m_source.At(valueStart) != '"') {
            Add(Severity::Error, p, "feedback-cut",
                "Отзыв оборван: тег кончается на первом «>», а в отзыве «>» или нет закрывающей "
                "кавычки, и остаток отзыва окажется в тексте на странице. Пишите «>» как &gt;, "
                "кавычку внутри отзыва как &quot;.");
            return;
        }
        std::string value;
        if (!ReadAttribute(p, "feedback", value)) return;
        const int valueEnd = valueStart + static_cast<int>(value.size());
        for (const std::string_view name : attributes) {
            int at = 0;
            if (!m_source.FindAttribute(p, name, &at) || at < valueStart || at >= valueEnd) {
                continue;
            }
            Add(Severity::Error, p, "feedback-reads-as-attribute",
                "Слово «" + std::string(name) +
                    "» в отзыве стоит после пробела, и программа читает его как атрибут тега" +
                    (name == "skip" ? ": вопрос не будет задан." : ", а не настоящий атрибут.") +
                    " Напишите пробел перед ним как &#32;.");
        }
    }

    void OnInsert(int p) {
        if (m_openDivision != -1 && m_question == -1) return;  // the page leaves it out
        const std::string item = m_source.AttributeValue(p, "item");
        if (item.empty()) return;
        const bool inQuestion = m_question != -1;
        const std::span<const std::string_view> items =
            inQuestion ? std::span<const std::string_view>(kQuestionItems)
                       : std::span<const std::string_view>(kOutsideItems);
        const int index = TestSource::MatchKeyword(item, " ", items, " ", false);
        if (index == static_cast<int>(items.size())) {
            Add(Severity::Error, p, "unknown-insert-item",
                "Неизвестный элемент INSERT " + QuoteForFinding(item) +
                    (inQuestion ? " внутри вопроса: здесь допустимы username, testname, "
                                  "questionnumber и timedate."
                                : ": на странице теста допустимы username, testname, "
                                  "questionnumber, timedate и submitbutton.") +
                    " На странице на этом месте ничего не появится.");
            return;
        }
        if (!inQuestion && items[static_cast<std::size_t>(index)] == "submitbutton" &&
            m_source.FindAttribute(p, "img")) {
            CheckLocalFile(p, m_source.AttributeValue(p, "img"), "button-image-missing",
                           "Нет файла картинки кнопки");
        }
    }

    void CheckLocalFile(int p, std::string_view reference, std::string code,
                        std::string_view what) {
        std::string name(reference.substr(0, reference.find_first_of("?#")));
        if (name.empty()) return;
        if (name.starts_with("file://")) {
            name.erase(0, 7);
        } else {
            const std::size_t colon = name.find(':');
            const std::size_t slash = name.find('/');
            if (colon != std::string::npos && colon > 1 &&
                (slash == std::string::npos || colon < slash)) {
                return;  // http:, res:, data:, mailto:, javascript: are not local files
            }
        }
        std::string decoded;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name[i] == '%' && i + 2 < name.size() &&
                std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
                decoded += static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += name[i];
            }
        }
        std::error_code error;
        const fs::path path = PathFromTestName(m_testPath, decoded);
        if (fs::exists(path, error)) return;
        Add(code == "link-target-missing" ? Severity::Warning : Severity::Error, p, code,
            std::string(what) + " " + QuoteForFinding(reference) + " (" + path.string() +
                "): на странице будет пустое место. Положите файл рядом с тестом или "
                "исправьте путь.");
    }

    void OnHtmlTag(int p) {
        const std::string_view tag = m_source.Slice(p, m_source.TagEnd(p));
        const auto nameIs = [tag](std::string_view name) {
            if (tag.size() <= name.size() + 1) return false;
            for (std::size_t k = 0; k < name.size(); ++k) {
                if (AsciiUpper(static_cast<unsigned char>(tag[k + 1])) != name[k]) return false;
            }
            const auto after = static_cast<unsigned char>(tag[name.size() + 1]);
            return IsAsciiSpace(after) || after == '>';
        };
        if (nameIs("IMG")) {
            if (const auto source = LooseAttribute(p, "src")) {
                CheckLocalFile(p, *source, "image-missing", "Нет файла картинки");
            }
        } else if (nameIs("A")) {
            if (const auto target = LooseAttribute(p, "href")) {
                CheckLocalFile(p, *target, "link-target-missing",
                               "Нет файла, на который ведёт ссылка");
            }
        }
    }

    bool InsideBody(int p) const {
        return m_body != -1 && p > m_body && m_openDivision == -1 && m_openMark == -1;
    }

    void OnLog(int p) {
        if (!m_source.FindAttribute(p, "file")) return;
        const std::string name = m_source.AttributeValue(p, "file");
        if (!InsideBody(p) || m_bodyEnd != -1) {
            Add(Severity::Error, p, "log-outside-body",
                "Тег LOG стоит вне <body>…</body>: имя журнала не попадает в форму ответов, и "
                "журнал не получит ни одной записи. Перенесите тег внутрь <body>.");
        }
        if (name.empty()) return;
        const fs::path journal = PathFromTestName(m_testPath, name);
        const fs::path folder = journal.parent_path();
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            Add(Severity::Error, p, "journal-folder-missing",
                "Папки журнала " + folder.string() +
                    " нет: результаты не будут записаны. "
                    "Создайте её или исправьте имя в LOG.");
        } else if (access(folder.c_str(), W_OK) != 0 ||
                   (fs::exists(journal, error) && access(journal.c_str(), W_OK) != 0)) {
            Add(Severity::Error, p, "journal-not-writable",
                "В журнал " + journal.string() +
                    " нельзя писать: результаты не будут "
                    "записаны. Разрешите запись в папку и файл журнала.");
        }
    }

    void OnResult(int p) {
        if (!m_source.FindAttribute(p, "file")) return;
        const std::string name = m_source.AttributeValue(p, "file");
        if (!InsideBody(p) || m_bodyEnd != -1) {
            Add(Severity::Error, p, "res-outside-body",
                "Тег RES стоит вне <body>…</body>: имя шаблона не попадает в форму ответов, и "
                "результат покажется в обычном виде. Перенесите тег внутрь <body>.");
        }
        if (name.empty()) return;
        const std::string path = PathFromTestName(m_testPath, name);
        std::error_code error;
        if (!fs::exists(path, error)) {
            Add(Severity::Error, p, "template-missing",
                "Нет шаблона результата " + path +
                    ": вместо него покажется страница "
                    "результата в обычном виде. Положите шаблон рядом с тестом или исправьте "
                    "имя в RES.");
            return;
        }
        TestSource result;
        if (!result.Open(path) || result.IsEncoded()) {
            Add(Severity::Error, p, "template-unreadable",
                "Шаблон результата " + path +
                    " не читается как файл разметки (в его "
                    "первых 5119 байтах нужен тег <INSERT>, и он не должен быть зашифрован): "
                    "вместо него покажется страница результата в обычном виде.");
            return;
        }
        CheckTemplate(p, result, path);
    }

    void CheckTemplate(int p, const TestSource& result, const std::string& path) {
        const TextLocator locator(result.Text(), result.Shifts());
        bool anyItem = false;
        for (int q = result.FindTag(0, "insert"); q != -1; q = result.FindTag(q + 1, "insert")) {
            std::string item = result.AttributeValue(q, "item");
            FieldString lowered(item);
            lowered.LowerCase();
            item = lowered.Text();
            if (item.empty()) continue;
            if (std::find(std::begin(kTemplateItems), std::end(kTemplateItems), item) !=
                std::end(kTemplateItems)) {
                anyItem = true;
                continue;
            }
            const TextLocator::Location where = locator.Locate(q);
            m_findings.push_back(
                {Severity::Error, path, where.line, where.column, "unknown-template-item",
                 "Неизвестный элемент INSERT " + QuoteForFinding(item) +
                     " в шаблоне результата: на его "
                     "месте ничего не появится. Допустимы timedate, testname, username, misslist, "
                     "aprise, statinfo и continuebutton, без пробелов."});
        }
        if (!anyItem) {
            Add(Severity::Warning, p, "template-without-items",
                "В шаблоне результата " + path +
                    " нет ни одного элемента INSERT: ученик не "
                    "увидит ни баллов, ни оценки.");
        }
    }

    void CheckBody() {
        if (m_openMark != -1) return;  // what the open mark swallowed is reported with it
        if (m_body == -1) {
            Add(Severity::Error, 0, "no-body",
                "Нет тега <body>: на странице не будет формы, и ответы нельзя будет отправить. "
                "Поместите вопросы между <body> и </body>.");
        } else if (m_bodyEnd == -1) {
            int end = m_source.LastIndex() - 2;  // the file's last byte
            while (end > 0 && IsAsciiSpace(m_source.At(end))) --end;
            Add(Severity::Error, end + 1, "no-body-end",
                "Нет тега </body>: на странице не будет кнопки и сценария отправки ответов, "
                "ученик не сможет закончить тест. Допишите </body> в конце.");
        }
    }

    void CheckQuestions() {
        if (!m_answersReadable) return;
        for (const Question& question : m_questions) {
            if (question.kind != AnswerKind::OneChoice && question.kind != AnswerKind::Choices) {
                std::vector<CheckedAnswer> answers;
                for (const Answer& a : question.answers) answers.push_back({a.span, a.score});
                m_kindChecks.Check(question.kind, question.position, answers);
            } else if (question.answers.empty()) {
                Add(Severity::Error, question.position, "question-without-answers",
                    "У вопроса нет ни одного ответа: ученику нечего выбрать. Добавьте ответы "
                    "тегами <answer score=\"…\">.");
            } else if (question.kind == AnswerKind::Choices) {
                CheckCheckbox(question);
            } else {
                CheckRadio(question);
            }
        }
    }

    void CheckRadio(const Question& question) {
        const long long best = question.Maximum();
        const auto bestCount = std::count_if(question.answers.begin(), question.answers.end(),
                                             [best](const Answer& a) { return a.score == best; });
        if (bestCount == static_cast<long>(question.answers.size())) {
            Add(Severity::Error, question.position, "no-best-answer",
                "Все ответы вопроса оценены одинаково (" + std::to_string(best) +
                    "): правильного ответа нет, любой выбор даёт тот же балл. Дайте верному "
                    "ответу больше баллов, чем остальным.");
        } else if (bestCount > 1) {
            Add(Severity::Warning, question.position, "two-best-answers",
                "У вопроса с одним ответом " + std::to_string(bestCount) +
                    " ответа с высшей "
                    "оценкой " +
                    std::to_string(best) +
                    ": оба засчитываются как верные, а в "
                    "списке ошибок верным назван последний. Если верных несколько, напишите "
                    "type=\"checkbox\".");
        }
    }

    void CheckCheckbox(const Question& question) {
        const bool anyRight = std::any_of(question.answers.begin(), question.answers.end(),
                                          [](const Answer& a) { return a.score > 0; });
        const bool anyCost = std::any_of(question.answers.begin(), question.answers.end(),
                                         [](const Answer& a) { return a.score < 0; });
        if (!anyRight) {
            Add(Severity::Error, question.position, "no-right-answer",
                "Ни один ответ вопроса не приносит баллов: за вопрос нельзя получить ничего. "
                "Дайте верным ответам положительную оценку.");
        } else if (!anyCost) {
            Add(Severity::Error, question.position, "free-wrong-answers",
                "Неверные ответы вопроса с несколькими ответами ничего не стоят: отметив все "
                "варианты, ученик получит полный балл. Дайте неверным ответам отрицательную "
                "оценку (score=\"-1\").");
        }
    }

    // The greatest total a page can reach: each division's best questions.
    int ReachableMaximum() const {
        long long total = 0;
        for (const Division& division : m_divisions) {
            std::vector<long long> maxima;
            for (const int q : division.questions) {
                maxima.push_back(m_questions[static_cast<std::size_t>(q)].Maximum());
            }
            std::sort(maxima.rbegin(), maxima.rend());
            for (int i = 0; i < division.asked; ++i) total += maxima[static_cast<std::size_t>(i)];
        }
        return static_cast<int>(std::clamp<long long>(total, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    }

    void CheckMarks() {
        if (m_marks.empty()) {
            Add(Severity::Error, 0, "no-mark",
                "В тесте нет ни одной оценки: на странице результата будет «Не обнаружены "
                "оценки». Добавьте оценки, например <mark score=\"0\">2</mark> и "
                "<mark score=\"50%\">3</mark>.");
            return;
        }
        const int maximum = m_answersReadable ? ReachableMaximum() : -1;
        // Thresholds in points; percentages of the greatest total when it is known.
        const auto threshold = [maximum](const Mark& mark) -> double {
            if (!mark.hasScore) return -32000;
            if (!mark.percent) return mark.value;
            return maximum > 0 ? maximum * mark.value / 100.0 : mark.value;
        };
        bool zeroCovered = false;
        bool maximumCovered = false;
        const Mark* lowest = &m_marks.front();
        for (const Mark& mark : m_marks) {
            if (threshold(mark) <= 0) zeroCovered = true;
            if (!mark.hasScore || (mark.percent ? mark.value <= 100 : mark.value <= maximum)) {
                maximumCovered = true;
            }
            if (threshold(mark) < threshold(*lowest)) lowest = &mark;
            if (m_answersReadable && mark.hasScore && !mark.percent && mark.value > maximum) {
                Add(Severity::Error, mark.position, "mark-above-maximum",
                    "Порог оценки " + std::to_string(mark.value) +
                        " выше наибольшей суммы, "
                        "которую можно набрать (" +
                        std::to_string(maximum) +
                        "): такую оценку не "
                        "получит никто. Исправьте порог или пишите его в процентах.");
            }
        }
        if (!zeroCovered) {
            Add(Severity::Error, lowest->position, "zero-without-mark",
                "Сумма 0 баллов (и всё ниже самого низкого порога) не получает оценки: на "
                "странице результата будет «Не обнаружены оценки». Дайте самой низкой оценке "
                "score=\"0\".");
        }
        if (m_answersReadable && !maximumCovered) {
            Add(Severity::Error, m_marks.front().position, "maximum-without-mark",
                "Наибольшая сумма баллов (" + std::to_string(maximum) +
                    ") не получает оценки: "
                    "все пороги выше неё.");
        }
        CheckMarkOrder(threshold);
    }

    template <typename Threshold>
    void CheckMarkOrder(const Threshold& threshold) {
        // Percentages and points compare only through the maximum.
        const bool comparable =
            m_answersReadable || std::all_of(m_marks.begin(), m_marks.end(), [this](const Mark& m) {
                return m.percent == m_marks.front().percent;
            });
        if (!comparable || m_marks.size() < 2) return;
        int rising = 0;
        int falling = 0;
        for (std::size_t i = 1; i < m_marks.size(); ++i) {
            const double before = threshold(m_marks[i - 1]);
            const double now = threshold(m_marks[i]);
            if (now > before) ++rising;
            if (now < before) ++falling;
        }
        for (std::size_t i = 0; i + 1 < m_marks.size(); ++i) {
            for (std::size_t j = i + 1; j < m_marks.size(); ++j) {
                if (threshold(m_marks[i]) != threshold(m_marks[j])) continue;
                Add(Severity::Error, m_marks[i].position, "mark-never-shown",
                    "У этой оценки тот же порог, что у оценки ниже: показывается всегда "
                    "последняя из них, эта — никогда. Дайте им разные пороги.");
                break;
            }
        }
        if (rising > 0 && falling > 0) {
            Add(Severity::Warning, m_marks.front().position, "marks-out-of-order",
                "Оценки идут не по порядку порогов: так легко ошибиться в границах. "
                "Расположите их по возрастанию (или убыванию) порога.");
        }
    }

    const TestSource& m_source;
    const std::string& m_testPath;
    bool m_answersReadable;
    TextLocator m_locator;
    Findings& m_findings;
    QuestionKindChecks m_kindChecks;

    std::vector<Mark> m_marks;
    std::vector<Division> m_divisions;
    std::vector<Question> m_questions;
    int m_openMark = -1;
    int m_openDivision = -1;
    bool m_divisionSkipped = false;
    bool m_divisionHasInquire = false;
    int m_division = -1;  // index of the open division that is not skipped
    int m_question = -1;  // index of the question being read
    int m_body = -1;
    int m_bodyEnd = -1;
};

Finding FileFinding(const std::string& path, std::string code, std::string message) {
    return {Severity::Error, path, 1, 1, std::move(code), std::move(message)};
}

// A sealed test is read only with its password, and then checked in full; its password is
// asked even when this run already holds its key, as the question list asks it. Nothing
// when it opened; else the one finding that says why it was not checked.
std::optional<Finding> UnsealForCheck(TestSource& source, const std::string& path,
                                      const TestChecker::PasswordPrompt& askPassword) {
    if (!source.IsSealed()) {
        return FileFinding(path, "sealed-refused", Cp1251ToUtf8(source.Status()) + ".");
    }
    const std::optional<std::string> password = askPassword ? askPassword() : std::nullopt;
    if (!password) {
        return Finding{Severity::Note,
                       path,
                       1,
                       1,
                       "no-password",
                       "Тест зашифрован надёжно: без пароля его не прочитать и не проверить."};
    }
    switch (source.Unlock(*password)) {
        case TestSource::PasswordCheck::Accepted:
            return std::nullopt;
        case TestSource::PasswordCheck::Wrong:
            return FileFinding(path, "wrong-password",
                               "Пароль неверен. Тест зашифрован надёжно: без пароля его не "
                               "прочитать и не проверить.");
        case TestSource::PasswordCheck::Refused:
            break;
    }
    return FileFinding(path, "sealed-refused", Cp1251ToUtf8(source.Status()) + ".");
}

}  // namespace

Findings TestChecker::CheckSource(const TestSource& source, const std::string& testPath,
                                  bool answersReadable) const {
    Findings findings;
    CheckRun(source, testPath, answersReadable, findings).Run();
    std::stable_sort(findings.begin(), findings.end(),
                     [&testPath](const Finding& a, const Finding& b) {
                         if ((a.file == testPath) != (b.file == testPath))
                             return a.file == testPath;
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    return findings;
}

Findings TestChecker::CheckFile(const std::string& path, const PasswordPrompt& askPassword) const {
    std::error_code error;
    const auto status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        return {FileFinding(path, "cannot-read", "Файла нет. Проверьте имя и путь.")};
    }
    if (!fs::is_regular_file(status)) {
        return {FileFinding(path, "cannot-read", "Это не файл (папка или устройство).")};
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (size > TestSource::kMaxFileSize) {
        return {FileFinding(path, "too-large",
                            "Файл больше " + std::to_string(TestSource::kMaxFileSize >> 20) +
                                " МБ: это не тест, программа его не откроет.")};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {FileFinding(path, "cannot-read",
                            "Файл не читается: нет прав на чтение. Разрешите чтение файла.")};
    }
    const TestFileFormat format = TestSource::DetectFormat(file);
    TestSource source;
    const bool opened = format != TestFileFormat::Unknown && source.Open(path);
    if (format == TestFileFormat::Sealed) {
        std::optional<Finding> refusal = UnsealForCheck(source, path, askPassword);
        if (refusal) return {std::move(*refusal)};
    } else if (!opened) {
        return {FileFinding(
            path, "unknown-form",
            format == TestFileFormat::Legacy
                ? "Файл версии 1.0 больше 2 МБ: программа его не откроет."
                : "Файл не опознан как тест: в его первых 5119 байтах нет тега <answer> или "
                  "<insert> (или это не текст). Программа не покажет его в списке тестов.")};
    }

    Findings findings;
    bool answersReadable = true;
    if (source.IsEncoded() && !source.IsSealed()) {
        const std::optional<std::string> password = askPassword ? askPassword() : std::nullopt;
        answersReadable = password && *password == source.StoredPassword();
        if (!answersReadable) {
            findings.push_back({password ? Severity::Error : Severity::Note, path, 1, 1,
                                password ? "wrong-password" : "no-password",
                                std::string(password ? "Пароль неверен. " : "") +
                                    "Тест зашифрован: без пароля проверено только то, что не "
                                    "раскрывает ответы (баллы ответов и пороги оценок не "
                                    "проверены)."});
        }
    }
    Findings checked = CheckSource(source, path, answersReadable);
    if (format == TestFileFormat::Legacy && !checked.empty()) {
        findings.push_back({Severity::Note, path, 1, 1, "legacy-file",
                            "Файл версии 1.0: строки и столбцы ниже относятся к разметке, "
                            "которую из него делает ardo-tool convert."});
    }
    findings.insert(findings.end(), std::make_move_iterator(checked.begin()),
                    std::make_move_iterator(checked.end()));
    return findings;
}

}  // namespace ardo
