#include "tests/samples/support/SampleModel.h"

#include <algorithm>
#include <cstdlib>

namespace ardo::testing {

namespace {

// Indexes of the tag table that the model needs.
constexpr int kMark = 6;
constexpr int kDivision = 12;
constexpr int kDivisionEnd = 13;
constexpr int kQuestion = 14;
constexpr int kAnswer = 15;

// Threshold of a MARK without a score: below every total a test can give.
constexpr int kLowestThreshold = -32000;

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

QuestionModel ReadQuestion(const TestSource& source, int q) {
    QuestionModel question;
    question.type = Lower(source.AttributeValue(q, "type"));
    question.checkbox = question.type == "checkbox";
    question.skip = source.FindAttribute(q, "skip");
    int previous = -1;  // the answer whose text runs up to the next tag of the question
    int p = source.NextTagStart(q);
    const auto endText = [&](int at) {
        if (previous != -1) question.texts.emplace_back(source.Slice(source.TagEnd(previous), at));
    };
    for (; p != -1; p = source.NextTagStart(p)) {
        const int kind = source.TagKind(p);
        if (kind == kDivision || kind == kDivisionEnd || kind == kQuestion) break;
        if (kind != kAnswer) continue;
        endText(p);
        previous = p;
        question.scores.push_back(source.AttributeInt(p, "score"));
        question.matches.push_back(source.AttributeValue(p, "match"));
    }
    endText(p);
    return question;
}

DivisionModel ReadDivision(const TestSource& source, int p, int end, int& ordinal) {
    DivisionModel division;
    division.skip = source.FindAttribute(p, "skip");
    if (source.FindAttribute(p, "inquire")) division.inquire = source.AttributeInt(p, "inquire");
    for (int q = source.FindTag(p + 1, "question"); q != -1 && (end == -1 || q < end);
         q = source.FindTag(q + 1, "question")) {
        QuestionModel question = ReadQuestion(source, q);
        if (!division.skip && !question.skip) question.ordinal = ++ordinal;
        division.questions.push_back(std::move(question));
    }
    return division;
}

MarkModel ReadMark(const TestSource& source, int p, int end) {
    MarkModel mark;
    mark.hasScore = source.FindAttribute(p, "score");
    const std::string value = source.AttributeValue(p, "score");
    mark.percent = !value.empty() && value.back() == '%';
    mark.value = std::atoi(value.c_str());
    const int textStart = source.TagEnd(p);
    if (textStart != -1 && end != -1) {
        mark.text = std::string(source.Text().substr(textStart, end - textStart));
    }
    return mark;
}

}  // namespace

bool QuestionModel::Paired(std::size_t a) const {
    return texts[a].find_first_not_of(" \t\r\n") != std::string::npos;
}

int QuestionModel::Maximum() const {
    if (type == "order" || type == "match") {
        int sum = 0;
        for (std::size_t a = 0; a < scores.size(); ++a) {
            if (type == "order" || Paired(a)) sum += scores[a];
        }
        return sum;
    }
    if (checkbox) {
        int sum = 0;
        for (const int s : scores) sum += std::max(s, 0);
        return sum;
    }
    return scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
}

int QuestionModel::Minimum() const {
    if (Typed() || Placed()) return 0;
    if (checkbox) {
        int sum = 0;
        for (const int s : scores) sum += std::min(s, 0);
        return sum;
    }
    return scores.empty() ? 0 : *std::min_element(scores.begin(), scores.end());
}

std::vector<int> QuestionModel::RightAnswers() const {
    std::vector<int> right;
    for (std::size_t a = 0; a < scores.size(); ++a) {
        const bool ticked = checkbox ? scores[a] > 0 : scores[a] == Maximum();
        if (ticked && (checkbox || right.empty())) right.push_back(static_cast<int>(a) + 1);
    }
    return right;
}

std::vector<const QuestionModel*> DivisionModel::Eligible() const {
    std::vector<const QuestionModel*> eligible;
    if (skip) return eligible;
    for (const QuestionModel& question : questions) {
        if (!question.skip) eligible.push_back(&question);
    }
    return eligible;
}

int DivisionModel::Asked() const {
    const int eligible = static_cast<int>(Eligible().size());
    return std::clamp(inquire, 0, eligible);
}

double MarkModel::Threshold(int maximum) const {
    if (!hasScore) return kLowestThreshold;
    return percent ? static_cast<double>(maximum) * value * 0.01 : value;
}

int TestModel::ChosenMark(int achieved, int maximum) const {
    double best = kLowestThreshold;
    int chosen = -1;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const double threshold = marks[i].Threshold(maximum);
        if (threshold <= achieved && threshold >= best) {
            best = threshold;
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

int TestModel::QuestionsAsked() const {
    int asked = 0;
    for (const DivisionModel& division : divisions) asked += division.Asked();
    return asked;
}

int TestModel::QuestionsListed() const {
    int listed = 0;
    for (const DivisionModel& division : divisions) {
        listed += static_cast<int>(division.Eligible().size());
    }
    return listed;
}

const QuestionModel* TestModel::ByOrdinal(int ordinal) const {
    for (const DivisionModel& division : divisions) {
        for (const QuestionModel& question : division.questions) {
            if (question.ordinal == ordinal) return &question;
        }
    }
    return nullptr;
}

TestModel ReadTestModel(const TestSource& source) {
    TestModel model;
    int ordinal = 0;
    int p = source.At(0) == '<' ? 0 : source.NextTagStart(0);
    while (p != -1) {
        const int kind = source.TagKind(p);
        if (kind == kMark) {
            const int end = source.FindTag(p + 1, "/mark");
            model.marks.push_back(ReadMark(source, p, end));
            p = end == -1 ? -1 : source.NextTagStart(end);
        } else if (kind == kDivision) {
            const int end = source.FindTag(p + 1, "/division");
            model.divisions.push_back(ReadDivision(source, p, end, ordinal));
            p = end == -1 ? -1 : source.NextTagStart(end);
        } else {
            p = source.NextTagStart(p);
        }
    }
    return model;
}

}  // namespace ardo::testing
