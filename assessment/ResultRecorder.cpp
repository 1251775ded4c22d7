#include "assessment/ResultRecorder.h"

#include <filesystem>

#include "assessment/Clock.h"
#include "assessment/Journal.h"
#include "assessment/TagSearch.h"
#include "documents/FieldString.h"
#include "documents/RequestProtocol.h"
#include "results/EventStamp.h"
#include "results/ResultsFile.h"
#include "results/SealedQuestions.h"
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

ResultRecorder::ResultRecorder(bool toServer, ResultSpool spool)
    : m_spool(std::move(spool)), m_toServer(toServer) {}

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
    event.markPlace = event.mark.empty() ? 0 : result.markPlace;
    event.questions = result.Outcomes();
    event.testEncoded = source.IsEncoded();
    if (event.testEncoded) {
        event.sealedQuestions =
            SealedQuestions::ForTest(source, ResultsFile::QuestionsCell(event.questions), event.id);
    }
    if (result.absences) {
        event.awayCount = result.absences->count;
        event.awaySeconds = result.absences->seconds;
    }
    return event;
}

std::string ResultRecorder::ResultsFileOf(const TestSource& source, const std::string& testPath) {
    const std::string log = FirstJournalValue(source);
    return log.empty() ? std::string()
                       : ResultsFile::PathBesideJournal(Journal::JournalPath(testPath, log));
}

std::optional<SpooledEvent> ResultRecorder::StartedRecord(const TestSource& source,
                                                          const std::string& query) const {
    const std::string log = FirstJournalValue(source);
    if (log.empty() && !m_toServer) return std::nullopt;
    const ResultEvent event = StartedEvent(source, query);
    SpooledEvent record;
    record.id = event.id;
    record.row = ResultsFile::Row(event);
    if (!log.empty()) {
        record.destinations.push_back(
            {SpoolDestination::Kind::ResultsFile,
             ResultsFileOf(source, FieldString(query).FieldValue(kFileField))});
    }
    AddServer(record);
    return record;
}

std::optional<SpooledEvent> ResultRecorder::FinishedRecord(const TestSource& source,
                                                           const ScoredResult& result,
                                                           const std::string& attemptId) const {
    const std::string journalPath = Journal::JournalPathOf(source, result);
    if (journalPath.empty() && !m_toServer) return std::nullopt;
    ResultEvent event = FinishedEvent(source, result);
    event.attemptId = attemptId;
    SpooledEvent record;
    record.id = event.id;
    record.row = ResultsFile::Row(event);
    if (!journalPath.empty()) {
        record.journalRecord = Journal::JournalRecord(source, result);
        record.destinations.push_back({SpoolDestination::Kind::Journal, journalPath});
        record.destinations.push_back(
            {SpoolDestination::Kind::ResultsFile, ResultsFile::PathBesideJournal(journalPath)});
    }
    AddServer(record);
    return record;
}

std::optional<SpooledEvent> ResultRecorder::RegradedRecord(const ResultEvent& replacement,
                                                           const std::string& resultsFile) const {
    if (resultsFile.empty() && !m_toServer) return std::nullopt;
    SpooledEvent record;
    record.id = replacement.id;
    record.row = ResultsFile::Row(replacement);
    if (!resultsFile.empty()) {
        record.destinations.push_back({SpoolDestination::Kind::ResultsFile, resultsFile});
    }
    AddServer(record);
    return record;
}

void ResultRecorder::RecordStarted(const TestSource& source, const std::string& query) {
    std::string ignored;  // a test page has no place to say it
    if (const std::optional<SpooledEvent> record = StartedRecord(source, query)) {
        Write(*record, ignored);
    }
}

Journal::Outcome ResultRecorder::RecordFinished(const TestSource& source,
                                                const ScoredResult& result, std::string& notice,
                                                const std::string& attemptId) {
    const std::optional<SpooledEvent> record = FinishedRecord(source, result, attemptId);
    return record ? Write(*record, notice) : Journal::Outcome::NotAsked;
}

Journal::Outcome ResultRecorder::Write(const SpooledEvent& record, std::string& notice) {
    // The spool has the event, synced, before any destination gets it: a kill part way
    // leaves it there for the next push, and each destination is struck off once it has it.
    std::string spoolError;
    const bool kept = m_spool.Keep(record, spoolError);
    const auto delivered = [&](const SpoolDestination& destination) {
        std::string ignored;  // still in the spool: the next push tries again
        if (kept) m_spool.MarkDelivered(record.id, destination, ignored);
    };
    Journal::Outcome journal = Journal::Outcome::NotAsked;
    bool rowWritten = true;
    for (const SpoolDestination& destination : record.destinations) {
        std::string error;
        switch (destination.kind) {
            case SpoolDestination::Kind::Journal:
                journal = Journal::AppendRecord(destination.target, record.journalRecord);
                if (journal == Journal::Outcome::Written) delivered(destination);
                break;
            case SpoolDestination::Kind::ResultsFile:
                rowWritten = ResultsFile::AppendRow(destination.target, record.row, error);
                if (rowWritten) delivered(destination);
                break;
            case SpoolDestination::Kind::Server:
                break;  // the uploader's, in the background
        }
    }
    const bool journalWritten = journal != Journal::Outcome::Refused;
    // Left for the server alone, the result is where the teacher looks already: the page
    // has nothing to say even if the spool could not take it.
    if (journalWritten && rowWritten) return journal;

    // Chosen by an if: clang 14 crashes on the code page literals in a conditional.
    std::string what;
    if (journalWritten) {
        what = "Результат не записан в файл результатов; "_cp1251;
    } else {
        what = "Результат не записан в журнал; "_cp1251;
    }
    if (!kept) {
        notice = SpoolNotice(what + "сохранить его не удалось: "_cp1251.data(), spoolError);
    } else {
        // In a pupil's words, without a path: nothing is lost and nothing is to be done.
        std::string words;
        if (journalWritten) {
            words =
                "Результат сохранён на этом компьютере и попадёт в файл результатов позже; "
                "ничего делать не нужно."_cp1251;
        } else {
            words =
                "Результат сохранён на этом компьютере и попадёт в журнал позже; "
                "ничего делать не нужно."_cp1251;
        }
        notice = "<p>" + words + "</p>";
    }
    return journal;
}

}  // namespace ardo
