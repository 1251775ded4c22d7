#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ardo {

// One answer typed to a text or number question, with how many typed it.
struct TypedAnswerCount {
    std::string text;  // as typed, UTF-8
    int count = 0;
    bool right = false;  // it gave the question's full points
};

// One answer of an order or a match question: how many of those asked it put it in its
// place (an order) or gave it its pair (a match).
struct PlacedShare {
    int answer = 0;  // its number in the question, from 1
    int asked = 0;
    int right = 0;
    double share = 0;  // right / asked
};

// The answers given to the question types that tick nothing, gathered one result at a
// time from their results cells: the typed answers of a text or number question and the
// right places or pairs of an order or a match question.
class AnswerTally {
public:
    // Adds one result's cell; right when it gave the question's full points. Cells of
    // ticked answers add nothing.
    void Add(std::string_view cell, bool right);

    // Wrong answers first, then the more often typed, then by text.
    std::vector<TypedAnswerCount> TypedAnswers() const;
    std::vector<PlacedShare> PlacedShares() const;

private:
    struct Typed {
        int count = 0;
        int right = 0;
    };
    std::unordered_map<std::string, Typed> m_typed;
    std::vector<std::pair<int, int>> m_placed;  // [answer - 1] -> (asked, right)
};

}  // namespace ardo
