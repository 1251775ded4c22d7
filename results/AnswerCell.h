#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ardo {

// The answers a result records for one question, in the one text form the results file,
// the spool, the XLSX and the server all carry:
//
//     "2", "1,3"        the answers ticked of a one-choice or a several-choice question
//     "=Париж"          a typed answer (text or number), "%" and "]" percent-encoded
//     ">3,2+,1"         an order: the place given to each answer in the test's order
//     "~2+,1,0"         a match: the pair chosen for each answer, by its number
//
// An order's and a match's numbers are 0 where nothing was given, and carry "+" where the
// answer is right, so that the share right per answer needs no test to work out.
class AnswerCell {
public:
    enum class Kind { Choices, Typed, Order, Match };

    struct Placed {
        int given = 0;
        bool right = false;
    };

    static std::string Typed(std::string_view utf8);
    static std::string Order(const std::vector<Placed>& answers);
    static std::string Match(const std::vector<Placed>& answers);

    static Kind KindOf(std::string_view cell);
    // The typed text of a Typed cell, decoded; "" for any other.
    static std::string TypedText(std::string_view cell);
    // The answers of an Order or a Match cell; empty for any other.
    static std::vector<Placed> PlacedAnswers(std::string_view cell);
};

}  // namespace ardo
