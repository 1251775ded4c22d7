#include "assessment/ResultRecorder.h"

#include <filesystem>
#include <sstream>

#include "assessment/Clock.h"
#include "assessment/Journal.h"
#include "assessment/TagSearch.h"
#include "documents/FieldString.h"
#include "documents/RequestProtocol.h"
#include "platform/Settings.h"
#include "results/EventStamp.h"
#include "results/ResultsFile.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"
#include "text/Utf8Text.h"

namespace ardo {

namespace {

// What both events carry.
ResultEvent NewEvent(ResultEvent::Kind kind, const TestSource& source, const std::string& file,
                     const std::string& name) {
    ResultEvent event;
    event.id = NewEventId();
    event.time = IsoLocalTime(Clock::Now());
    event.kind = kind;
    event.testTitle = PlainTextFromHtml(source.TestTitle());
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(file, error);
    event.testFile = error ? file : full.lexically_normal().string();
    // A page in Windows-1251 sends a letter the code page lacks as a numeric reference.
    event.name = Cp1251ToDisplayUtf8(name);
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
    const FieldString fields(query);
    return NewEvent(ResultEvent::Kind::Started, source, fields.FieldValue(kFileField),
                    fields.FieldValue(kNameField));
}

ResultEvent ResultRecorder::FinishedEvent(const TestSource& source, const ScoredResult& result) {
    ResultEvent event = NewEvent(ResultEvent::Kind::Finished, source, result.testPath, result.name);
    event.points = result.achieved;
    event.maxPoints = result.maximum;
    event.percent = result.Percent();
    event.mark = PlainTextFromHtml(result.ShownMarkText());
    event.questions = result.Outcomes();
    if (result.absences) {
        event.awayCount = result.absences->count;
        event.awaySeconds = result.absences->seconds;
    }
    return event;
}

void ResultRecorder::RecordStarted(TestSource& source, const std::string& query) {
    const std::string log = FirstJournalValue(source);
    if (log.empty()) return;
    const std::string testPath = FieldString(query).FieldValue(kFileField);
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

Journal::Outcome ResultRecorder::RecordFinished(const TestSource& source,
                                                const ScoredResult& result, std::string& notice) {
    const std::string journalPath = Journal::JournalPathOf(source, result);
    if (journalPath.empty()) return Journal::Outcome::NotAsked;
    const std::string record = Journal::JournalRecord(source, result);
    const Journal::Outcome journal = Journal::AppendRecord(journalPath, record);

    SpooledEvent spooled;
    const ResultEvent event = FinishedEvent(source, result);
    const bool journalWritten = journal == Journal::Outcome::Written;
    if (!journalWritten) {
        spooled.journalRecord = record;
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
