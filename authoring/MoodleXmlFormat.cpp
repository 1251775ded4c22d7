#include "authoring/MoodleXmlFormat.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "authoring/ImportText.h"
#include "text/HtmlText.h"

namespace ardo {

namespace {

int LineAt(std::string_view bytes, std::ptrdiff_t offset) {
    offset = std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(bytes.size()));
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

// The text of an element's <text> child as HTML: plain formats are escaped.
std::string HtmlOf(const pugi::xml_node& node) {
    const std::string text = TrimmedText(node.child_value("text"));
    const std::string_view format = node.attribute("format").value();
    return format == "plain_text" || format == "markdown" ? HtmlEscape(text) : text;
}

std::string FractionText(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", fraction);
    return text;
}

void AddText(pugi::xml_node parent, const char* name, const std::string& text,
             const char* format = nullptr) {
    pugi::xml_node node = parent.append_child(name);
    if (format != nullptr) node.append_attribute("format") = format;
    node.append_child("text").text() = text.c_str();
}

}  // namespace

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
    for (const pugi::xml_node& node : quiz.children("question")) {
        const int line = LineAt(bytes, node.offset_debug());
        const std::string_view type = node.attribute("type").value();
        if (type == "category") {
            category = TrimmedText(node.child("category").child_value("text"));
            continue;
        }
        if (type != "multichoice" && type != "truefalse") {
            reading.notes.push_back({line, "вопрос типа «" + std::string(type) + "» пропущен"});
            continue;
        }
        QuizQuestion question;
        question.line = line;
        question.name = TrimmedText(node.child("name").child_value("text"));
        question.text = HtmlOf(node.child("questiontext"));
        const std::string single = node.child_value("single");
        question.kind = type == "multichoice" && (single == "false" || single == "0")
                            ? QuizQuestion::Kind::Multiple
                            : QuizQuestion::Kind::Single;
        for (const pugi::xml_node& answer : node.children("answer")) {
            std::string text = HtmlOf(answer);
            if (type == "truefalse")
                text = text == "true" ? "Верно" : text == "false" ? "Неверно" : text;
            question.answers.push_back(
                {text, std::strtod(answer.attribute("fraction").value(), nullptr)});
        }
        if (question.answers.empty()) {
            reading.error = QuizNote{line, "у вопроса нет ни одного элемента <answer>"};
            return reading;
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
    int number = 0;
    for (const QuizCategory& category : quiz.categories) {
        pugi::xml_node node = root.append_child("question");
        node.append_attribute("type") = "category";
        AddText(node, "category", category.name);
        for (const QuizQuestion& question : category.questions) {
            ++number;
            pugi::xml_node item = root.append_child("question");
            item.append_attribute("type") = "multichoice";
            AddText(item, "name",
                    question.name.empty() ? "Вопрос " + std::to_string(number) : question.name);
            AddText(item, "questiontext", question.text, "html");
            item.append_child("defaultgrade").text() = "1";
            item.append_child("single").text() =
                question.kind == QuizQuestion::Kind::Single ? "true" : "false";
            item.append_child("shuffleanswers").text() = "0";
            item.append_child("answernumbering").text() = "abc";
            for (const QuizAnswer& answer : question.answers) {
                pugi::xml_node node = item.append_child("answer");
                node.append_attribute("fraction") = FractionText(answer.fraction).c_str();
                node.append_attribute("format") = "html";
                node.append_child("text").text() = answer.text.c_str();
            }
        }
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace ardo
