#include "results/AnswerCell.h"

#include <charconv>

namespace ardo {

namespace {

constexpr char kTypedMark = '=';
constexpr char kOrderMark = '>';
constexpr char kMatchMark = '~';

std::string PlacedCell(char mark, const std::vector<AnswerCell::Placed>& answers) {
    std::string cell(1, mark);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (i > 0) cell += ',';
        cell += std::to_string(answers[i].given);
        if (answers[i].right) cell += '+';
    }
    return cell;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string AnswerCell::Typed(std::string_view utf8) {
    std::string cell(1, kTypedMark);
    for (const char c : utf8) {
        if (c == '%') {
            cell += "%25";
        } else if (c == ']') {
            cell += "%5D";
        } else {
            cell += c;
        }
    }
    return cell;
}

std::string AnswerCell::Order(const std::vector<Placed>& answers) {
    return PlacedCell(kOrderMark, answers);
}

std::string AnswerCell::Match(const std::vector<Placed>& answers) {
    return PlacedCell(kMatchMark, answers);
}

AnswerCell::Kind AnswerCell::KindOf(std::string_view cell) {
    if (cell.empty()) return Kind::Choices;
    switch (cell.front()) {
        case kTypedMark:
            return Kind::Typed;
        case kOrderMark:
            return Kind::Order;
        case kMatchMark:
            return Kind::Match;
        default:
            return Kind::Choices;
    }
}

std::string AnswerCell::TypedText(std::string_view cell) {
    if (KindOf(cell) != Kind::Typed) return std::string();
    std::string text;
    for (std::size_t i = 1; i < cell.size(); ++i) {
        if (cell[i] == '%' && i + 2 < cell.size() && HexValue(cell[i + 1]) >= 0 &&
            HexValue(cell[i + 2]) >= 0) {
            text += static_cast<char>(HexValue(cell[i + 1]) * 16 + HexValue(cell[i + 2]));
            i += 2;
        } else {
            text += cell[i];
        }
    }
    return text;
}

std::vector<AnswerCell::Placed> AnswerCell::PlacedAnswers(std::string_view cell) {
    std::vector<Placed> answers;
    const Kind kind = KindOf(cell);
    if (kind != Kind::Order && kind != Kind::Match) return answers;
    const char* p = cell.data() + 1;
    const char* end = cell.data() + cell.size();
    while (p < end) {
        Placed answer;
        const auto [next, error] = std::from_chars(p, end, answer.given);
        if (error != std::errc() || answer.given < 0) answer.given = 0;
        p = next == p ? p + 1 : next;
        if (p < end && *p == '+') {
            answer.right = true;
            ++p;
        }
        answers.push_back(answer);
        while (p < end && *p != ',') ++p;
        if (p < end) ++p;
    }
    return answers;
}

}  // namespace ardo
