#include "assessment/ResultRecorder.h"

#include <filesystem>
#include <sstream>

#include "assessment/Clock.h"
#include "assessment/Journal.h"
#include "assessment/PageText.h"
#include "assessment/ResultPageWriter.h"
#include "assessment/TagSearch.h"
#include "documents/FieldString.h"
#include "platform/Settings.h"
#include "results/EventStamp.h"
#include "results/HtmlText.h"
#include "results/ResultsFile.h"
#include "text/Cp1251.h"
#include "text/Utf8Text.h"

namespace ardo {

namespace {

// What both events carry.
ResultEvent NewEvent(ResultEvent::Kind kind, const TestSource& source, const FieldString& fields) {
    ResultEvent event;
    event.id = NewEventId();
    event.time = IsoLocalTime(Clock::Now());
    event.kind = kind;
    event.testTitle = PlainTextFromHtml(source.TestTitle());
    std::error_code error;
    const std::string file = fields.FieldValue("file");
    const std::filesystem::path full = std::filesystem::absolute(file, error);
    event.testFile = error ? file : full.lexically_normal().string();
    // A page in Windows-1251 sends a letter the code page lacks as a numeric reference.
    event.name = Cp1251ToDisplayUtf8(fields.FieldValue("name"));
    event.computer = ComputerName();
    return event;
}

// The journal value of the test's first LOG tag that names a file, as "ShowLog" reads it;
// empty when there is none.
std::string FirstJournalValue(const TestSource& source) {
    const int log = FindNextTag(source, -1, "log");
    if (log == -1 || !source.FindAttribute(log, "file")) return std::string();
    return source.AttributeValue(log, "file");
}

std::string SpoolNotice(std::string_view what, const std::string& where) {
    return "<p>" + std::string(what) + ConvertUtf8ToCp1251(HtmlEscape(where)).text + "</p>";
}

}  // namespace

ResultRecorder::ResultRecorder(ResultSpool spool, bool toServer)
    : m_spool(std::move(spool)), m_toServer(toServer) {}

bool ResultRecorder::IsServerSet() {
    std::ostringstream ignored;  // bad settings are named where the program starts
    return !Settings::Load(ignored).resultsServer.empty();
}

void ResultRecorder::AddServer(SpooledEvent& spooled) const {
    if (m_toServer) spooled.destinations.push_back({SpoolDestination::Kind::Server, ""});
}

ResultEvent ResultRecorder::StartedEvent(const TestSource& source, const std::string& query) {
    return NewEvent(ResultEvent::Kind::Started, source, FieldString(query));
}

ResultEvent ResultRecorder::FinishedEvent(TestSource& source, const std::string& query,
                                          const std::optional<FocusAbsences>& absences) {
    const FieldString fields(query);
    ResultEvent event = NewEvent(ResultEvent::Kind::Finished, source, fields);
    ResultPageWriter scorer(source, std::string());
    const ResultPageWriter::Scoring scoring =
        scorer.ScoreSubmission(ResultPageWriter::SubmittedFields(query));
    event.points = scoring.achieved;
    event.maxPoints = scoring.maximum;
    event.percent = scoring.maximum != 0 ? static_cast<double>(scoring.achieved) * 100 /
                                               static_cast<double>(scoring.maximum)
                                         : 0;
    event.mark = PlainTextFromHtml(scorer.ChosenMarkText(scoring));
    event.questions = scoring.questions;
    if (absences) {
        event.awayCount = absences->count;
        event.awaySeconds = absences->seconds;
    }
    return event;
}

void ResultRecorder::RecordStarted(TestSource& source, const std::string& query) {
    const std::string log = FirstJournalValue(source);
    if (log.empty()) return;
    const std::string testPath = FieldString(query).FieldValue("file");
    const std::string resultsPath =
        ResultsFile::PathBesideJournal(Journal::JournalPath(testPath, log));
    SpooledEvent spooled;
    std::string ignored;  // a test page has no place to say it
    AppendOrSpool(StartedEvent(source, query), resultsPath, spooled);
    AddServer(spooled);
    if (!spooled.destinations.empty()) m_spool.Keep(spooled, ignored);
}

bool ResultRecorder::AppendOrSpool(const ResultEvent& event, const std::string& resultsPath,
                                   SpooledEvent& spooled) {
    spooled.id = event.id;
    spooled.row = ResultsFile::Row(event);
    std::string error;
    if (ResultsFile::AppendRow(resultsPath, spooled.row, error)) return true;
    spooled.destinations.push_back({SpoolDestination::Kind::ResultsFile, resultsPath});
    return false;
}

Journal::Outcome ResultRecorder::RecordFinished(TestSource& source, const std::string& query,
                                                const std::optional<FocusAbsences>& absences,
                                                std::string& notice) {
    const Journal::Outcome journal = Journal::AppendJournalRecord(source, query, absences);
    if (journal == Journal::Outcome::NotAsked) return journal;
    const FieldString fields(query);
    const std::string journalPath =
        Journal::JournalPath(fields.FieldValue("file"), fields.FieldValue("log"));

    SpooledEvent spooled;
    const ResultEvent event = FinishedEvent(source, query, absences);
    const bool journalWritten = journal == Journal::Outcome::Written;
    if (!journalWritten) {
        spooled.journalRecord = Journal::JournalRecord(source, query, absences);
        spooled.destinations.push_back({SpoolDestination::Kind::Journal, journalPath});
    }
    const bool rowWritten =
        AppendOrSpool(event, ResultsFile::PathBesideJournal(journalPath), spooled);
    AddServer(spooled);
    std::string error;
    if (journalWritten && rowWritten) {
        // Kept for the server alone: the result is in the results file already, so the
        // page has nothing to say even if the spool cannot take it.
        if (!spooled.destinations.empty()) m_spool.Keep(spooled, error);
        return journal;
    }

    // Chosen by an if: clang 14 crashes on the code page literals in a conditional.
    std::string what;
    if (journalWritten) {
        what = "Результат не записан в файл результатов; "_cp1251;
    } else {
        what = "Результат не записан в журнал; "_cp1251;
    }
    if (!m_spool.Keep(spooled, error)) {
        notice = SpoolNotice(what + "сохранить его не удалось: "_cp1251.data(), error);
    } else {
        notice = SpoolNotice(what + "он сохранён в файле "_cp1251.data(), m_spool.PathOf(event.id));
    }
    return journal;
}

}  // namespace ardo
