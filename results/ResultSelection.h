#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "results/ResultEvent.h"

namespace ardo {

// Which finished results a teacher asks for: those of one test (or of every test), from one
// day to another, whose test-taker's name holds a text; every part that is set must hold.
// The results window's filters and ardo-tool results export both choose by it, so a
// selection made in one gives the same results in the other.
class ResultSelection {
public:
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

    bool Takes(const ResultEvent& event) const;

    // Whether the text is a day as SetDays takes it: YYYY-MM-DD of a real date.
    static bool IsDay(std::string_view text);
    // The day of an event's time ("2026-03-14" of "2026-03-14T09:05:00+03:00"); nothing
    // when the time does not begin with one.
    static std::optional<std::string_view> DayOf(std::string_view time);

private:
    bool TakesTest(const ResultEvent& event) const;

    std::string m_title;
    std::optional<std::string> m_fileName;
    std::string m_foldedName;
    std::string m_first;
    std::string m_last;
};

}  // namespace ardo
