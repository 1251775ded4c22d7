#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "results/ResultEvent.h"
#include "results/ResultsReader.h"

namespace ardo {

// Which finished results a teacher asks for: those of one test (or of every test), from one
// day to another, whose test-taker's name holds a text; every part that is set must hold.
// The results window's filters and ardo-tool results export both choose by it, so a
// selection made in one gives the same results in the other.
//
// A result that a regrade replaced is never taken: the latest counts. Of a pupil's several
// attempts at one test all, the best, the first or the last may be taken. Both need every
// result seen first (Survey); a selection that surveyed nothing leaves nothing out for them.
class ResultSelection {
public:
    enum class Attempts {
        All,    // every attempt
        Best,   // the highest percentage, the earlier of equal ones
        First,  // the earliest by its time
        Last,   // the latest by its time
    };

    // Only the results of this test: its title exactly as the results give it and, where
    // tests share a title, the name of its file (what tells them apart in the window's
    // list). Without a file name the title's results of every file. An empty title takes
    // every test.
    void SetTest(std::string title, std::optional<std::string> fileName = std::nullopt);
    // Only names that hold the text, in any letter case (Cyrillic as well as Latin); blanks
    // around the text do not count. An empty text takes every name.
    void SetName(std::string_view part);
    // The first and the last day, YYYY-MM-DD, of the day an event's own time names; an
    // empty day leaves that end open. With either end set, a result whose time does not
    // read is left out. Days that are not of that form are refused (false), and the
    // selection stays as it was.
    bool SetDays(std::string first, std::string last);

    // Which attempts of a pupil (the name in any letter case) at a test are taken.
    void SetAttempts(Attempts attempts);
    Attempts AttemptsChoice() const { return m_attempts; }

    // Shows the selection one of the results it chooses among: a regrade's result names
    // the one it replaces, and under an attempts choice other than All each result the
    // other parts take is a candidate of its pupil and test. Every result goes by here
    // before Takes is asked; setting a part afterwards asks for them all again.
    void Survey(const ResultEvent& event);
    void Survey(const ResultsReader::Row& row);
    // Forgets what Survey saw.
    void ClearSurvey();
    // Whether a result surveyed replaces another.
    bool AnyReplaced() const { return !m_replaced.empty(); }

    bool Takes(const ResultEvent& event) const;
    // The same for a row as it is read, without making an event of it.
    bool Takes(const ResultsReader::Row& row) const;

    // Whether the text is a day as SetDays takes it: YYYY-MM-DD of a real date.
    static bool IsDay(std::string_view text);
    // The day of an event's time ("2026-03-14" of "2026-03-14T09:05:00+03:00"); nothing
    // when the time does not begin with one.
    static std::optional<std::string_view> DayOf(std::string_view time);

private:
    // A pupil's attempt at a test, as the attempts choice compares them.
    struct Candidate {
        std::string id;
        double percent = 0;
        long long time = 0;  // seconds since the epoch; the order seen where it does not read
        std::size_t order = 0;
    };

    // Every part but the attempts choice and the replaced results, for an event or a row.
    template <typename Result>
    bool TakesByItself(const Result& result) const;
    template <typename Result>
    void SurveyResult(const Result& result);
    template <typename Result>
    bool TakesResult(const Result& result) const;
    // The chosen attempt of each pupil and test, worked out once after a survey.
    void Choose() const;

    std::string m_title;
    std::optional<std::string> m_fileName;
    std::string m_foldedName;
    std::string m_first;
    std::string m_last;
    Attempts m_attempts = Attempts::All;

    std::unordered_set<std::string> m_replaced;
    std::unordered_map<std::string, std::vector<Candidate>> m_candidates;  // by AttemptKey
    std::size_t m_surveyed = 0;
    mutable std::unordered_set<std::string> m_chosen;  // the ids taken under the choice
    mutable bool m_chosenValid = false;
};

}  // namespace ardo
