#include "authoring/MoodleXmlFormat.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "assessment/TypedAnswer.h"
#include "authoring/ImportText.h"
#include "authoring/QuizMarkup.h"
#include "text/Base64Text.h"
#include "text/HtmlText.h"
#include "text/NumberText.h"

namespace ardo {

namespace {

int LineAt(std::string_view bytes, std::ptrdiff_t offset) {
    offset = std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(bytes.size()));
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

// The line at an offset, for offsets that come in the order of the text: each count goes on
// from the one before, so that a bank of many questions is not counted from its start for
// every one of them.
int LineAfter(std::string_view bytes, std::ptrdiff_t offset, std::ptrdiff_t& counted, int& line) {
    offset = std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(bytes.size()));
    if (offset < counted) {
        counted = 0;
        line = 1;
    }
    line += static_cast<int>(std::count(bytes.begin() + counted, bytes.begin() + offset, '\n'));
    counted = offset;
    return line;
}

// The text of an element's <text> child as HTML: plain formats are escaped.
std::string HtmlOf(const pugi::xml_node& node) {
    const std::string text = TrimmedText(node.child_value("text"));
    const std::string_view format = node.attribute("format").value();
    return format == "plain_text" || format == "markdown" ? HtmlEscape(text) : text;
}

// Whether Moodle takes the fraction: one of its grades, or one of them below 0.
bool IsMoodleGrade(double fraction) {
    return std::abs(QuizMarkup::NearestGrade(fraction) - fraction) < 0.001;
}

bool IsTrue(std::string_view value) {
    const std::string text = TrimmedText(value);
    return text == "1" || text == "true";
}

// A file of a question as its texts refer to it ("sub/lever.png" for path "/sub/"), and
// the name of its picture in the bank.
struct QuestionFile {
    std::string reference;
    std::string picture;
};

// Takes in the pictures of every <file> of the question (of its text, its answers, its
// feedback) and of the older <image_base64>; the older picture is shown after the text.
std::vector<QuestionFile> ReadFiles(const pugi::xml_node& question, QuizQuestion& read,
                                    QuizReading& reading) {
    std::vector<QuestionFile> files;
    for (const pugi::xpath_node& found : question.select_nodes(".//file")) {
        const pugi::xml_node file = found.node();
        const std::string name = TrimmedText(file.attribute("name").value());
        std::string path = TrimmedText(file.attribute("path").value());
        while (path.starts_with('/')) path.erase(0, 1);
        const std::optional<std::string> bytes = Base64Decode(file.child_value());
        if (std::string_view(file.attribute("encoding").value()) != "base64" || !bytes ||
            name.empty()) {
            reading.notes.push_back(
                {read.line, "файл «" + name + "» вопроса не читается как Base64 и пропущен"});
            continue;
        }
        files.push_back({path + name, AddPicture(reading.quiz, name, *bytes)});
    }
    const std::string image = TrimmedText(question.child_value("image"));
    const std::string imageBytes = question.child_value("image_base64");
    if (!image.empty() && TrimmedText(imageBytes).empty()) {
        reading.notes.push_back(
            {read.line, "картинка «" + image + "» не вложена в файл и не переносится"});
    } else if (!TrimmedText(imageBytes).empty()) {
        const std::optional<std::string> bytes = Base64Decode(imageBytes);
        if (!bytes) {
            reading.notes.push_back(
                {read.line, "картинка <image_base64> не читается как Base64 и пропущена"});
        } else {
            const std::string name =
                AddPicture(reading.quiz, image.empty() ? "picture.png" : image, *bytes);
            read.text += "<p><img src=\"" + std::string(kPictureReference) + name + "\"></p>";
            files.push_back({name, name});
        }
    }
    return files;
}

// The text with every "@@PLUGINFILE@@/…" of the question's files pointing at the bank's
// picture; a reference to a file the question lacks is noted.
std::string WithPictures(std::string text, const std::vector<QuestionFile>& files, int line,
                         QuizReading& reading) {
    constexpr std::string_view kStops = "\"'<> \t\r\n?#";
    for (std::size_t at = text.find(kPictureReference); at != std::string::npos;
         at = text.find(kPictureReference, at + 1)) {
        const std::size_t start = at + kPictureReference.size();
        const std::size_t end = std::min(text.find_first_of(kStops, start), text.size());
        const std::string reference = PercentDecodedText(text.substr(start, end - start));
        const auto file = std::find_if(files.begin(), files.end(), [&](const QuestionFile& f) {
            return f.reference == reference;
        });
        if (file == files.end()) {
            reading.notes.push_back(
                {line, "картинки «" + reference + "», на которую ссылается текст, в файле нет"});
            continue;
        }
        text.replace(start, end - start, file->picture);
    }
    return text;
}

std::string FractionText(double fraction) {
    return WriteSignificant(fraction, 7);
}

// For each of the bank's pictures the text refers to, a <file> with its bytes, as Moodle
// keeps them beside the text.
void AddFiles(pugi::xml_node node, const std::string& text,
              const std::vector<QuizPicture>& pictures) {
    for (const QuizPicture& picture : pictures) {
        if (text.find(std::string(kPictureReference) + picture.name) == std::string::npos) continue;
        pugi::xml_node file = node.append_child("file");
        file.append_attribute("name") = picture.name.c_str();
        file.append_attribute("path") = "/";
        file.append_attribute("encoding") = "base64";
        file.text() = Base64Encode(picture.bytes).c_str();
    }
}

// An element with a <text> child and the files of its pictures.
void AddText(pugi::xml_node parent, const char* name, const std::string& text,
             const std::vector<QuizPicture>& pictures = {}, const char* format = nullptr) {
    pugi::xml_node node = parent.append_child(name);
    if (format != nullptr) node.append_attribute("format") = format;
    node.append_child("text").text() = text.c_str();
    AddFiles(node, text, pictures);
}

const char* TypeName(QuizQuestion::Kind kind) {
    switch (kind) {
        case QuizQuestion::Kind::Description:
            return "description";
        case QuizQuestion::Kind::ShortAnswer:
            return "shortanswer";
        case QuizQuestion::Kind::Numerical:
            return "numerical";
        case QuizQuestion::Kind::Matching:
            return "matching";
        case QuizQuestion::Kind::Ordering:
            return "ordering";
        case QuizQuestion::Kind::Single:
        case QuizQuestion::Kind::Multiple:
            break;
    }
    return "multichoice";
}

// The answers of a short answer, numerical, matching or ordering question as Moodle
// writes them: a matching question's pairs as subquestions (a distractor without text), an
// ordering question's items in their right order, each graded in its own place.
void AddKindAnswers(pugi::xml_node item, const QuizQuestion& question,
                    const std::vector<QuizPicture>& pictures) {
    if (question.kind == QuizQuestion::Kind::Matching) {
        item.append_child("shuffleanswers").text() = "true";
        for (const QuizAnswer& answer : question.answers) {
            pugi::xml_node pair = item.append_child("subquestion");
            pair.append_attribute("format") = "html";
            pair.append_child("text").text() = answer.text.c_str();
            AddFiles(pair, answer.text, pictures);
            pair.append_child("answer").append_child("text").text() = answer.match.c_str();
        }
        return;
    }
    if (question.kind == QuizQuestion::Kind::ShortAnswer) {
        item.append_child("usecase").text() = "0";
    }
    if (question.kind == QuizQuestion::Kind::Ordering) {
        item.append_child("layouttype").text() = "VERTICAL";
        item.append_child("selecttype").text() = "ALL";
        item.append_child("gradingtype").text() = "ABSOLUTE_POSITION";
    }
    int place = 0;
    for (const QuizAnswer& answer : question.answers) {
        pugi::xml_node node = item.append_child("answer");
        const double fraction =
            question.kind == QuizQuestion::Kind::Ordering ? ++place : answer.fraction;
        node.append_attribute("fraction") = FractionText(fraction).c_str();
        node.append_attribute("format") =
            question.kind == QuizQuestion::Kind::Ordering ? "html" : "moodle_auto_format";
        node.append_child("text").text() = answer.text.c_str();
        AddFiles(node, answer.text, pictures);
        if (question.kind == QuizQuestion::Kind::Numerical) {
            node.append_child("tolerance").text() = WriteSignificant(answer.tolerance, 12).c_str();
        }
        AddText(node, "feedback", answer.feedback, pictures, "html");
    }
}

}  // namespace

using Pictured = std::function<std::string(const pugi::xml_node&)>;

// The answers of a choice question, its kind and its mark.
void ReadAnswers(const pugi::xml_node& node, QuizQuestion& question, const Pictured& pictured,
                 QuizReading& reading) {
    const std::string_view type = node.attribute("type").value();
    const std::string single = TrimmedText(node.child_value("single"));
    question.kind = type == "multichoice" && (single == "false" || single == "0")
                        ? QuizQuestion::Kind::Multiple
                        : QuizQuestion::Kind::Single;
    int number = 0;
    for (const pugi::xml_node& answer : node.children("answer")) {
        ++number;
        std::string text = pictured(answer);
        if (type == "truefalse")
            text = text == "true" ? "Верно" : text == "false" ? "Неверно" : text;
        const std::string written = TrimmedText(answer.attribute("fraction").value());
        const double fraction = ReadDecimal(written).value_or(0);
        if (!IsMoodleGrade(fraction)) {
            reading.notes.push_back(
                {question.line, "доля ответа " + std::to_string(number) + " («" + written +
                                    " %») не из списка долей Moodle, и "
                                    "Moodle такой вопрос не примет; в тесте она "
                                    "дана целыми баллами с округлением"});
        }
        question.answers.push_back({text, fraction, pictured(answer.child("feedback"))});
    }
    const std::string grade = TrimmedText(node.child_value("defaultgrade"));
    if (!grade.empty()) question.mark = ReadDecimal(grade).value_or(0);
    for (const char* combined :
         {"correctfeedback", "partiallycorrectfeedback", "incorrectfeedback"}) {
        if (!HtmlOf(node.child(combined)).empty()) {
            reading.notes.push_back({question.line,
                                     "отзывы на верный, частично верный и неверный ответ "
                                     "(correctfeedback и другие) не переносятся"});
            break;
        }
    }
}

// The answers of a short answer, numerical, matching or ordering question.
void ReadKindAnswers(const pugi::xml_node& node, QuizQuestion& question, const Pictured& pictured,
                     QuizReading& reading) {
    const std::string_view type = node.attribute("type").value();
    if (type == "matching") {
        question.kind = QuizQuestion::Kind::Matching;
        for (const pugi::xml_node& pair : node.children("subquestion")) {
            // A subquestion without text only adds its answer to the list.
            QuizAnswer answer;
            answer.text = pictured(pair);
            answer.match = TrimmedText(pair.child("answer").child_value("text"));
            answer.fraction = answer.text.empty() ? 0 : 100;
            question.answers.push_back(std::move(answer));
        }
        return;
    }
    question.kind = type == "shortanswer" ? QuizQuestion::Kind::ShortAnswer
                    : type == "numerical" ? QuizQuestion::Kind::Numerical
                                          : QuizQuestion::Kind::Ordering;
    for (const pugi::xml_node& node : node.children("answer")) {
        QuizAnswer answer;
        answer.text = pictured(node);
        answer.fraction = question.kind == QuizQuestion::Kind::Ordering
                              ? 100
                              : ReadDecimal(node.attribute("fraction").value()).value_or(0);
        answer.feedback = pictured(node.child("feedback"));
        if (question.kind == QuizQuestion::Kind::Numerical) {
            const std::optional<double> value = ReadTypedNumber(answer.text);
            if (!value) {
                reading.notes.push_back({question.line, "ответ «" + answer.text +
                                                            "» числового вопроса — не число и "
                                                            "пропущен"});
                continue;
            }
            answer.text = WriteSignificant(*value, 12);
            answer.tolerance = std::abs(ReadDecimal(node.child_value("tolerance")).value_or(0));
        }
        question.answers.push_back(std::move(answer));
    }
    if (question.kind == QuizQuestion::Kind::ShortAnswer && IsTrue(node.child_value("usecase"))) {
        reading.notes.push_back({question.line,
                                 "в файле регистр букв ответа различается (usecase); в тесте "
                                 "ответ сравнивается без учёта регистра"});
    }
    if (question.kind == QuizQuestion::Kind::Numerical && node.child("units").child("unit")) {
        reading.notes.push_back({question.line,
                                 "единицы измерения числового ответа (units) не "
                                 "переносятся: ученик вводит одно число"});
    }
    const std::string grading = TrimmedText(node.child_value("gradingtype"));
    if (question.kind == QuizQuestion::Kind::Ordering && !grading.empty() &&
        grading != "ABSOLUTE_POSITION") {
        reading.notes.push_back({question.line, "оценка порядка «" + grading +
                                                    "» не переносится: в тесте балл даёт каждый "
                                                    "ответ на своём месте"});
    }
}

QuizReading MoodleXmlFormat::Read(std::string_view bytes) {
    QuizReading reading;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        reading.error = QuizNote{LineAt(bytes, parsed.offset),
                                 std::string("файл не читается как XML: ") + parsed.description()};
        return reading;
    }
    const pugi::xml_node quiz = document.child("quiz");
    if (!quiz) {
        reading.error = QuizNote{1, "в файле нет элемента <quiz>: это не Moodle XML"};
        return reading;
    }
    std::string category;
    bool shuffleNoted = false;
    std::ptrdiff_t counted = 0;
    int lineCounted = 1;
    for (const pugi::xml_node& node : quiz.children("question")) {
        const int line = LineAfter(bytes, node.offset_debug(), counted, lineCounted);
        const std::string_view type = node.attribute("type").value();
        if (type == "category") {
            category = TrimmedText(node.child("category").child_value("text"));
            continue;
        }
        const bool ownKind = type == "shortanswer" || type == "numerical" || type == "matching" ||
                             type == "ordering";
        if (type != "multichoice" && type != "truefalse" && type != "description" && !ownKind) {
            reading.notes.push_back({line, "вопрос типа «" + std::string(type) + "» пропущен"});
            continue;
        }
        QuizQuestion question;
        question.line = line;
        question.name = TrimmedText(node.child("name").child_value("text"));
        question.text = HtmlOf(node.child("questiontext"));
        const std::vector<QuestionFile> files = ReadFiles(node, question, reading);
        const auto pictured = [&](const pugi::xml_node& holder) {
            return WithPictures(HtmlOf(holder), files, line, reading);
        };
        question.text = WithPictures(question.text, files, line, reading);
        question.feedback = pictured(node.child("generalfeedback"));
        if (type == "description") {
            question.kind = QuizQuestion::Kind::Description;
        } else {
            if (ownKind) {
                ReadKindAnswers(node, question, pictured, reading);
                const std::string grade = TrimmedText(node.child_value("defaultgrade"));
                if (!grade.empty()) question.mark = ReadDecimal(grade).value_or(0);
            } else {
                ReadAnswers(node, question, pictured, reading);
            }
            if (question.answers.empty()) {
                reading.faults.push_back({line, "у вопроса нет ни одного элемента <answer>"});
                continue;
            }
            if (!ownKind && IsTrue(node.child_value("shuffleanswers")) && !shuffleNoted) {
                shuffleNoted = true;
                reading.notes.push_back({line,
                                         "в файле ответы перемешиваются (shuffleanswers); в "
                                         "тесте они стоят в порядке файла"});
            }
        }
        auto& categories = reading.quiz.categories;
        if (categories.empty() || categories.back().name != category) {
            categories.push_back({category, {}});
        }
        categories.back().questions.push_back(std::move(question));
    }
    reading.quiz.title = TitleFromCategories(reading.quiz);
    return reading;
}

std::string MoodleXmlFormat::Write(const Quiz& quiz) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("quiz");
    const std::vector<QuizPicture>& pictures = quiz.pictures;
    int questions = 0;
    int descriptions = 0;
    for (const QuizCategory& category : quiz.categories) {
        pugi::xml_node node = root.append_child("question");
        node.append_attribute("type") = "category";
        AddText(node, "category", category.name);
        for (const QuizQuestion& question : category.questions) {
            const bool description = question.kind == QuizQuestion::Kind::Description;
            const int number = description ? ++descriptions : ++questions;
            pugi::xml_node item = root.append_child("question");
            item.append_attribute("type") = TypeName(question.kind);
            AddText(item, "name",
                    !question.name.empty() ? question.name
                    : description          ? "Описание " + std::to_string(number)
                                           : "Вопрос " + std::to_string(number));
            AddText(item, "questiontext", question.text, pictures, "html");
            AddText(item, "generalfeedback", question.feedback, pictures, "html");
            item.append_child("defaultgrade").text() =
                description ? "0" : FractionText(question.mark).c_str();
            if (description) continue;
            if (question.kind != QuizQuestion::Kind::Single &&
                question.kind != QuizQuestion::Kind::Multiple) {
                AddKindAnswers(item, question, pictures);
                continue;
            }
            item.append_child("single").text() =
                question.kind == QuizQuestion::Kind::Single ? "true" : "false";
            item.append_child("shuffleanswers").text() = "0";
            item.append_child("answernumbering").text() = "abc";
            for (const QuizAnswer& answer : question.answers) {
                pugi::xml_node node = item.append_child("answer");
                node.append_attribute("fraction") = FractionText(answer.fraction).c_str();
                node.append_attribute("format") = "html";
                node.append_child("text").text() = answer.text.c_str();
                AddFiles(node, answer.text, pictures);
                AddText(node, "feedback", answer.feedback, pictures, "html");
            }
        }
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace ardo
