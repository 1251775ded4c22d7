#include "tools/ResultsCommand.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "assessment/Journal.h"
#include "assessment/Regrading.h"
#include "assessment/Rescoring.h"
#include "assessment/ResultRecorder.h"
#include "assessment/SpoolDelivery.h"
#include "assessment/TestQuestions.h"
#include "documents/TestSource.h"
#include "platform/Settings.h"
#include "results/CsvExport.h"
#include "results/EventStamp.h"
#include "results/ResultAnalysis.h"
#include "results/ResultSelection.h"
#include "results/ResultServer.h"
#include "results/ResultSpool.h"
#include "results/ResultsFile.h"
#include "results/ResultsReader.h"
#include "results/SealedQuestions.h"
#include "results/ServerUpload.h"
#include "results/XlsxExport.h"
#include "text/Cp1251.h"
#include "text/HtmlText.h"
#include "text/JsonText.h"
#include "text/NumberText.h"
#include "text/Utf8Text.h"
#include "tools/PasswordInput.h"
#include "tools/ServerCommands.h"
#include "tools/ToolCommand.h"

namespace ardo {

namespace {

constexpr std::string_view kUsage =
    "summary [--format text|json] [--attempts all|best|first|last] "
    "[--password|--password-stdin] FILE...\n"
    "       ardo-tool results export --xlsx|--csv OUT [--test TITLE] [--name TEXT] "
    "[--from YYYY-MM-DD] [--to YYYY-MM-DD] [--attempts all|best|first|last] "
    "[--password|--password-stdin] FILE...\n"
    "       ardo-tool results import-journal JOURNAL [RESULTS]\n"
    "       ardo-tool results regrade [--write] [--password-stdin] TEST FILE...\n"
    "       ardo-tool results push [FILE...]\n"
    "       ardo-tool results init-server";

int Usage(std::ostream& err) {
    return UsageError(err, "results", kUsage);
}

// Takes a password option: --password asks on the terminal, --password-stdin reads a line.
bool TakePasswordOption(const std::string& argument, std::optional<bool>& fromStdin) {
    if (argument != "--password" && argument != "--password-stdin") return false;
    fromStdin = argument == "--password-stdin";
    return true;
}

// What opens the protected answers of an encoded or sealed test's results, when a password
// was asked for: the results of other tests, and of a wrong password, stay shut.
// False when the password was asked for and none came.
bool AskAnswersPassword(const std::optional<bool>& fromStdin,
                        std::unique_ptr<SealedQuestions>& opener, std::ostream& err) {
    if (!fromStdin) return true;
    PasswordInput input(*fromStdin);
    std::optional<std::string> password = input.Ask("Пароль зашифрованного теста: ");
    if (!password) {
        err << "ardo-tool: " << input.Problem() << '\n';
        return false;
    }
    opener = std::make_unique<SealedQuestions>(std::move(*password));
    return true;
}

// Whether any of the files is a regular file that opens, as the reader asks.
bool AnyOpens(const std::vector<std::string>& files) {
    return std::any_of(files.begin(), files.end(), [](const std::string& file) {
        std::error_code error;
        return std::filesystem::is_regular_file(file, error) &&
               std::ifstream(file, std::ios::binary).is_open();
    });
}

std::string Decimal(double value) {
    return WriteFixed(value, 1);
}

std::string Fraction(double value) {
    return WriteFixed(value, 2);
}

// A figure of the statistics, or a dash where it is not defined.
std::string Figure(const std::optional<double>& value) {
    return value ? Decimal(*value) : "—";
}

std::string Json(const std::optional<double>& value) {
    return value ? WriteSignificant(*value, 10) : "null";
}

void PrintRemarks(const QuestionAnalysis& question, std::ostream& out) {
    if (!question.enoughToFlag()) {
        out << " — мало результатов";
        return;
    }
    if (question.nobodyRight()) out << " — никто не ответил верно";
    if (question.everybodyRight()) out << " — все ответили верно";
    if (question.statistics.discriminationIndex && *question.statistics.discriminationIndex < 0) {
        out << " — слабые отвечают лучше сильных";
    }
    for (const AnswerShare& answer : question.answers) {
        if (answer.nobodyTicked()) out << " — ответ " << answer.answer << " не выбрал никто";
    }
}

void PrintSummaryText(const std::vector<TestAnalysis>& tests, std::ostream& out) {
    for (const TestAnalysis& test : tests) {
        out << "Тест: " << test.testTitle << " (" << test.testFile << ")\n";
        out << "  прошли: " << test.summary.count << ", средний процент "
            << Decimal(test.summary.meanPercent) << ", медиана "
            << Decimal(test.summary.medianPercent) << '\n';
        const TestStatistics& statistics = test.summary.statistics;
        out << "  стандартное отклонение " << Figure(statistics.standardDeviation);
        if (statistics.sameQuestions) {
            out << ", альфа Кронбаха " << Figure(statistics.alpha) << ", доля ошибки "
                << Figure(statistics.errorRatio) << ", стандартная ошибка "
                << Figure(statistics.standardError) << '\n';
        } else {
            out << "; альфа Кронбаха не определена: ученикам заданы разные вопросы\n";
        }
        out << "  оценки:";
        for (const auto& [mark, count] : test.summary.marks) {
            out << " «" << (mark.empty() ? "без оценки" : mark) << "» " << count << ';';
        }
        out << '\n';
        for (const QuestionAnalysis& question : test.questions) {
            out << "  вопрос " << question.number << ": задан " << question.asked << ", трудность "
                << Fraction(question.difficulty) << ", различение "
                << Fraction(question.discrimination) << ", лёгкость "
                << Figure(question.statistics.facility) << ", ст. откл. "
                << Figure(question.statistics.standardDeviation) << ", индекс различения "
                << Figure(question.statistics.discriminationIndex) << ", эффективность "
                << Figure(question.statistics.discriminativeEfficiency) << ", ответы";
            for (const AnswerShare& answer : question.answers) {
                out << ' ' << answer.answer << ':' << static_cast<int>(answer.share * 100 + 0.5)
                    << '%';
            }
            for (const TypedAnswerCount& typed : question.typedAnswers) {
                out << (typed.right ? " верно «" : " неверно «") << typed.text << "» "
                    << typed.count;
            }
            for (const PlacedShare& placed : question.placedShares) {
                out << ' ' << placed.answer << ": верно "
                    << static_cast<int>(placed.share * 100 + 0.5) << '%';
            }
            PrintRemarks(question, out);
            out << '\n';
        }
    }
}

void PrintSummaryJson(const std::vector<TestAnalysis>& tests, std::ostream& out) {
    out << "{\"tests\": [";
    for (std::size_t t = 0; t < tests.size(); ++t) {
        const TestAnalysis& test = tests[t];
        out << (t ? ", " : "") << "{\"title\": " << JsonString(test.testTitle)
            << ", \"file\": " << JsonString(test.testFile) << ", \"count\": " << test.summary.count
            << ", \"meanPercent\": " << test.summary.meanPercent
            << ", \"medianPercent\": " << test.summary.medianPercent
            << ", \"standardDeviation\": " << Json(test.summary.statistics.standardDeviation)
            << ", \"sameQuestions\": " << (test.summary.statistics.sameQuestions ? "true" : "false")
            << ", \"alpha\": " << Json(test.summary.statistics.alpha)
            << ", \"errorRatio\": " << Json(test.summary.statistics.errorRatio)
            << ", \"standardError\": " << Json(test.summary.statistics.standardError)
            << ", \"marks\": [";
        for (std::size_t m = 0; m < test.summary.marks.size(); ++m) {
            out << (m ? ", " : "") << "{\"mark\": " << JsonString(test.summary.marks[m].first)
                << ", \"count\": " << test.summary.marks[m].second << "}";
        }
        out << "], \"questions\": [";
        for (std::size_t q = 0; q < test.questions.size(); ++q) {
            const QuestionAnalysis& question = test.questions[q];
            out << (q ? ", " : "") << "{\"number\": " << question.number
                << ", \"asked\": " << question.asked << ", \"difficulty\": " << question.difficulty
                << ", \"discrimination\": " << question.discrimination
                << ", \"facility\": " << Json(question.statistics.facility)
                << ", \"standardDeviation\": " << Json(question.statistics.standardDeviation)
                << ", \"discriminationIndex\": " << Json(question.statistics.discriminationIndex)
                << ", \"discriminativeEfficiency\": "
                << Json(question.statistics.discriminativeEfficiency)
                << ", \"enoughToFlag\": " << (question.enoughToFlag() ? "true" : "false")
                << ", \"nobodyRight\": " << (question.nobodyRight() ? "true" : "false")
                << ", \"everybodyRight\": " << (question.everybodyRight() ? "true" : "false")
                << ", \"answers\": [";
            for (std::size_t a = 0; a < question.answers.size(); ++a) {
                const AnswerShare& answer = question.answers[a];
                out << (a ? ", " : "") << "{\"answer\": " << answer.answer
                    << ", \"tickedBy\": " << answer.tickedBy << ", \"share\": " << answer.share
                    << "}";
            }
            out << "]}";
        }
        out << "]}";
    }
    out << "]}\n";
}

// The number of answers of each question of the tests that still open where their results
// say they stand, so that an answer nobody ticked is seen even when it is a question's
// last. A test that does not open (moved, encoded) is analysed from its results alone.
std::map<std::string, std::map<int, int>> AnswerCounts(const std::vector<std::string>& testFiles) {
    std::map<std::string, std::map<int, int>> counts;
    for (const std::string& testFile : testFiles) {
        if (testFile.empty() || counts.contains(testFile)) continue;
        std::map<int, int>& test = counts[testFile];
        TestSource source;
        if (!source.Open(testFile) || source.IsEncoded()) continue;
        for (const TestQuestion& question : ReadTestQuestions(source)) {
            test[question.number] = static_cast<int>(question.answers.size());
        }
    }
    return counts;
}

// Shows the selection every result of the files, which a regrade's result and the attempts
// choice need before any is taken. What does not read is named when the files are read
// again.
void SurveyFiles(const std::vector<std::string>& files, ResultSelection& selection) {
    for (const std::string& file : files) {
        std::vector<std::string> ignored;
        ResultsReader::ReadFileRows(file, ignored,
                                    [&](const ResultsReader::Row& row) { selection.Survey(row); });
    }
}

// "--attempts all|best|first|last" as the selection's choice; false for another word.
bool ParseAttempts(const std::string& word, ResultSelection::Attempts& attempts) {
    using Attempts = ResultSelection::Attempts;
    static const std::pair<std::string_view, Attempts> kWords[] = {{"all", Attempts::All},
                                                                   {"best", Attempts::Best},
                                                                   {"first", Attempts::First},
                                                                   {"last", Attempts::Last}};
    for (const auto& [text, value] : kWords) {
        if (word == text) {
            attempts = value;
            return true;
        }
    }
    return false;
}

// The analysis of every file's finished results the selection takes (the latest of each
// regraded result), gathered as the files are read, so that long files are not held as
// events; what does not read is named on err. False when no file opened.
bool AnalyseResults(const std::vector<std::string>& files, ResultSelection& selection,
                    SealedQuestions* opener, std::vector<TestAnalysis>& tests, std::ostream& err) {
    // An attempts choice needs every result seen before any is taken. Otherwise the files
    // are read once, the selection learning as it goes, and read again only when a regrade's
    // result turned up (a result it replaces may have been counted before it was seen).
    const bool surveyFirst = selection.AttemptsChoice() != ResultSelection::Attempts::All;
    if (surveyFirst) SurveyFiles(files, selection);
    std::vector<QuestionOutcome> opened;
    const auto analyse = [&](bool survey, std::ostream* problemsTo) {
        ResultAnalysis analysis;
        const auto addFinished = [&](const ResultsReader::Row& row) {
            if (survey) selection.Survey(row);
            if (!selection.Takes(row)) return;
            // A protected test's questions count only where its password opened them.
            opened.clear();
            if (row.testEncoded && opener != nullptr) {
                if (const auto cell = opener->Open(row.sealedQuestions, row.id)) {
                    ResultsReader::ParseQuestions(*cell, opened);
                }
            }
            analysis.Add(row.testTitle, row.testFile, row.percent, row.mark,
                         row.testEncoded ? opened : row.questions);
        };
        bool anyOpened = false;
        for (const std::string& file : files) {
            std::vector<std::string> problems;
            anyOpened = ResultsReader::ReadFileRows(file, problems, addFinished) || anyOpened;
            if (problemsTo != nullptr) {
                for (const std::string& problem : problems) *problemsTo << problem << '\n';
            }
        }
        tests = analysis.Tests(AnswerCounts(analysis.TestFiles()));
        return anyOpened;
    };
    const bool anyOpened = analyse(!surveyFirst, &err);
    if (!surveyFirst && selection.AnyReplaced()) analyse(false, nullptr);
    return anyOpened;
}

int RunSummary(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::optional<bool> passwordFromStdin;
    std::vector<std::string> files;
    ResultSelection::Attempts attempts = ResultSelection::Attempts::All;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--format" && i + 1 < arguments.size() &&
            (arguments[i + 1] == "json" || arguments[i + 1] == "text")) {
            json = arguments[++i] == "json";
        } else if (arguments[i] == "--attempts" && i + 1 < arguments.size() &&
                   ParseAttempts(arguments[i + 1], attempts)) {
            ++i;
        } else if (TakePasswordOption(arguments[i], passwordFromStdin)) {
            // asked for once the arguments are read
        } else if (arguments[i].starts_with("--")) {
            return Usage(err);
        } else {
            files.push_back(arguments[i]);
        }
    }
    if (files.empty()) return Usage(err);
    ResultSelection selection;
    selection.SetAttempts(attempts);
    std::unique_ptr<SealedQuestions> opener;
    if (!AskAnswersPassword(passwordFromStdin, opener, err)) return kExitFailure;
    std::vector<TestAnalysis> tests;
    if (!AnalyseResults(files, selection, opener.get(), tests, err)) return kExitFailure;
    if (json) {
        PrintSummaryJson(tests, out);
    } else {
        PrintSummaryText(tests, out);
    }
    return kExitSuccess;
}

int RunExport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    bool xlsx = false;
    std::string output;
    std::string test;
    std::string name;
    std::string firstDay;
    std::string lastDay;
    ResultSelection::Attempts attempts = ResultSelection::Attempts::All;
    std::optional<bool> passwordFromStdin;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if ((argument == "--xlsx" || argument == "--csv") && hasValue && output.empty()) {
            xlsx = argument == "--xlsx";
            output = arguments[++i];
        } else if (argument == "--test" && hasValue) {
            test = arguments[++i];
        } else if (argument == "--name" && hasValue) {
            name = arguments[++i];
        } else if (argument == "--from" && hasValue) {
            firstDay = arguments[++i];
        } else if (argument == "--to" && hasValue) {
            lastDay = arguments[++i];
        } else if (argument == "--attempts" && hasValue &&
                   ParseAttempts(arguments[i + 1], attempts)) {
            ++i;
        } else if (TakePasswordOption(argument, passwordFromStdin)) {
            // asked for once the arguments are read
        } else if (argument.starts_with("--")) {
            return Usage(err);
        } else {
            files.push_back(argument);
        }
    }
    if (output.empty() || files.empty()) return Usage(err);
    ResultSelection selection;
    selection.SetTest(test);
    selection.SetName(name);
    selection.SetAttempts(attempts);
    if (!selection.SetDays(firstDay, lastDay)) {
        err << "ardo-tool: --from и --to ждут день вида ГГГГ-ММ-ДД, дано: «" << firstDay << "», «"
            << lastDay << "»\n";
        return kExitFailure;
    }
    for (const std::string& file : files) {
        std::error_code ignored;
        if (std::filesystem::equivalent(file, output, ignored)) {
            err << "ardo-tool: выгрузка не может заменить файл, из которого читает: " << output
                << '\n';
            return kExitFailure;
        }
    }

    std::unique_ptr<SealedQuestions> opener;
    if (!AskAnswersPassword(passwordFromStdin, opener, err)) return kExitFailure;

    // Every attempt taken: a regrade's result is the only thing a survey looks for, and most
    // files hold none, so the rows are surveyed as they are first read instead of in a pass
    // of their own. Where one turns up, the write is given up before anything replaces the
    // output (a result it replaces may have been taken already), and the export is made
    // again after a survey of every row.
    struct RegradeFound {};
    bool surveying = attempts == ResultSelection::Attempts::All;
    if (!surveying) SurveyFiles(files, selection);
    // The files are read as the rows are written, a row at a time, so that a long file is
    // never held whole; the workbook reads them twice. What does not read is named once.
    std::size_t filesReported = 0;
    std::size_t chosen = 0;
    ResultEvent event;
    const EachResult results = [&](const std::function<void(const ResultEvent&)>& take) {
        chosen = 0;
        for (std::size_t index = 0; index < files.size(); ++index) {
            std::vector<std::string> problems;
            ResultsReader::ReadFileRows(files[index], problems, [&](const ResultsReader::Row& row) {
                if (surveying) {
                    selection.Survey(row);
                    if (selection.AnyReplaced()) throw RegradeFound{};
                }
                if (!selection.Takes(row)) return;
                ++chosen;
                ResultsReader::CopyInto(row, event);
                if (opener) opener->Open(event);
                take(event);
            });
            if (index >= filesReported) {
                for (const std::string& problem : problems) err << problem << '\n';
                filesReported = index + 1;
            }
        }
        surveying = false;
    };
    if (!AnyOpens(files)) {
        results([](const ResultEvent&) {});  // names each file that does not open
        return kExitFailure;
    }
    const auto write = [&](std::string& error) {
        return xlsx ? XlsxExport::WriteEach(output, results, error)
                    : CsvExport::WriteEach(output, results, error);
    };
    std::string error;
    bool written = false;
    try {
        written = write(error);
    } catch (const RegradeFound&) {
        selection.ClearSurvey();
        SurveyFiles(files, selection);
        surveying = false;
        written = write(error);
    }
    if (!written) {
        err << "ardo-tool: " << error << '\n';
        return kExitFailure;
    }
    out << "выгружено результатов: " << chosen << " -> " << output << '\n';
    return kExitSuccess;
}

// "dd/mm/yyyy hh:mm" of a journal as ISO 8601 local time, with this computer's offset for
// that day; empty when it does not read.
std::string JournalTime(const std::string& date) {
    std::tm local{};
    if (std::sscanf(date.c_str(), "%2d/%2d/%4d %2d:%2d", &local.tm_mday, &local.tm_mon,
                    &local.tm_year, &local.tm_hour, &local.tm_min) != 5) {
        return std::string();
    }
    local.tm_mon -= 1;
    local.tm_year -= 1900;
    local.tm_isdst = -1;
    const std::time_t time = std::mktime(&local);
    return time == -1 ? std::string() : IsoLocalTime(time);
}

// The whole file's bytes; false, with the reason told, when it does not open.
bool ReadWhole(const std::string& path, std::string_view what, std::string& bytes,
               std::ostream& err) {
    std::error_code error;
    std::ifstream file(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, error) || !file) {
        err << "ardo-tool: " << what << " не открывается: " << path << '\n';
        return false;
    }
    std::ostringstream read;
    read << file.rdbuf();
    bytes = std::move(read).str();
    return true;
}

// The records of a journal as finished results. Each id comes from the record itself, so
// that a journal imported or pushed again (or a copy of it) finds its results already
// there. A record whose figure does not fit is named and left out; returns how many were.
int JournalEvents(const std::string& journalPath, const std::string& journal,
                  std::vector<ResultEvent>& events, std::ostream& err) {
    int refused = 0;
    std::size_t counted = 0;  // the journal's lines are counted on from record to record
    int line = 1;
    std::map<std::string, int> seen;  // the same record twice is two results
    for (const Journal::Entry& entry : Journal::ReadRecords(journal)) {
        line += static_cast<int>(
            std::count(journal.begin() + static_cast<std::ptrdiff_t>(counted),
                       journal.begin() + static_cast<std::ptrdiff_t>(entry.offset), '\n'));
        counted = entry.offset;
        if (!entry.badNumber.empty()) {
            // A figure that does not fit would be a wrapped, wrong result: the record is left
            // for the teacher to mend, and named.
            err << "ardo-tool: " << journalPath << ":" << line << ": запись "
                << events.size() + static_cast<std::size_t>(refused) + 1 << " пропущена: баллы «"
                << Cp1251ToUtf8(entry.badNumber)
                << "» не целое число от -2147483648 до 2147483647\n";
            ++refused;
            continue;
        }
        ResultEvent event;
        event.id = EventIdFromText(entry.record + "#" + std::to_string(seen[entry.record]++));
        event.kind = ResultEvent::Kind::Finished;
        event.time = JournalTime(entry.date);
        event.testTitle = PlainTextFromHtml(entry.title);
        event.name = PlainTextFromHtml(entry.name);
        if (entry.scored) {
            event.points = entry.achieved;
            event.maxPoints = entry.maximum;
            event.percent =
                entry.maximum != 0 ? static_cast<double>(entry.achieved) * 100 / entry.maximum : 0;
            event.mark = PlainTextFromHtml(entry.mark);
            if (event.mark == "Не обнаружены оценки") event.mark.clear();
        }
        events.push_back(std::move(event));
    }
    return refused;
}

int RunImportJournal(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    if (arguments.empty() || arguments.size() > 2 || arguments[0].starts_with("--")) {
        return Usage(err);
    }
    const std::string& journalPath = arguments[0];
    const std::string resultsPath =
        arguments.size() == 2 ? arguments[1] : ResultsFile::PathBesideJournal(journalPath);
    std::string journal;
    if (!ReadWhole(journalPath, "журнал", journal, err)) return kExitFailure;
    std::vector<ResultEvent> events;
    const int refused = JournalEvents(journalPath, journal, events, err);
    std::vector<ResultsFile::IdentifiedRow> rows;
    rows.reserve(events.size());
    for (const ResultEvent& event : events) rows.push_back({event.id, ResultsFile::Row(event)});
    // One read of the results file and one write for the whole journal.
    std::string error;
    const int added = ResultsFile::AppendRowsOnce(resultsPath, rows, error);
    if (added < 0) {
        err << "ardo-tool: " << error << '\n';
        return kExitFailure;
    }
    const int present = static_cast<int>(rows.size()) - added;
    out << "записей журнала: " << rows.size() + static_cast<std::size_t>(refused)
        << ", добавлено: " << added << ", уже были: " << present;
    if (refused > 0) out << ", пропущено: " << refused;
    out << " -> " << resultsPath << '\n';
    return refused > 0 ? kExitFailure : kExitSuccess;
}

// A journal is an HTML page; a results file is a table whose first line is its header.
bool IsJournal(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '<';
}

// The events of a results file or a journal, to be sent to the server as they are; false
// when the file does not open or holds nothing that reads.
bool EventsToPush(const std::string& path, std::vector<ResultEvent>& events, int& leftOut,
                  std::ostream& err) {
    std::string bytes;
    if (!ReadWhole(path, "файл", bytes, err)) return false;
    if (IsJournal(bytes)) {
        leftOut = JournalEvents(path, bytes, events, err);
        return true;
    }
    ResultsReader::Report report;
    ResultsReader::ReadText(bytes, path, report);
    for (const std::string& problem : report.problems) err << problem << '\n';
    leftOut = static_cast<int>(report.problems.size());
    events = std::move(report.events);
    return !events.empty() || report.problems.empty();
}

// Results written before a server was set up (or on a computer that never had one): each
// event of the files goes to the server once, by its id.
int RunPushFiles(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    const Settings settings = Settings::Load(err);
    if (settings.resultsServer.empty()) {
        err << "ardo-tool: сервер результатов не задан: впишите строку подключения в ardo.conf, "
               "раздел [results], ключ server.\n";
        return kExitFailure;
    }
    ResultServer server(settings.resultsServer);
    bool allWent = true;
    for (const std::string& file : files) {
        std::vector<ResultEvent> events;
        int leftOut = 0;
        if (!EventsToPush(file, events, leftOut, err)) {
            allWent = false;
            continue;
        }
        const ServerUpload::Report report = ServerUpload::Send(events, server);
        for (const std::string& problem : report.problems) err << "ardo-tool: " << problem << '\n';
        out << file << ": событий " << events.size() << ", отправлено на сервер: " << report.sent
            << ", уже были там: " << report.alreadyThere;
        if (report.left > 0) out << ", не отправлено: " << report.left;
        if (leftOut > 0) out << ", не прочитано: " << leftOut;
        out << '\n';
        allWent = allWent && report.left == 0 && leftOut == 0;
        if (!report.serverReached) return kExitFailure;
    }
    return allWent ? kExitSuccess : kExitFailure;
}

int RunPush(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (std::any_of(arguments.begin(), arguments.end(),
                    [](const std::string& a) { return a.starts_with("--"); })) {
        return Usage(err);
    }
    if (!arguments.empty()) return RunPushFiles(arguments, out, err);
    const Settings settings = Settings::Load(err);
    ResultSpool spool(ResultSpool::DefaultFolder());
    const SpoolDelivery::HandOver handOver =
        SpoolDelivery::HandOn(spool, settings.resultsServer, true);
    for (const std::string& problem : handOver.files.problems) err << problem << '\n';
    const int server = ReportServerPush(handOver, out, err);
    out << "передано: " << handOver.files.delivered
        << ", осталось в хранилище: " << handOver.waiting << " (" << spool.Folder() << ")\n";
    return handOver.waiting == 0 && server == kExitSuccess ? kExitSuccess : kExitFailure;
}

// What a result gave, as the regrading shows it: "7/10 «хорошо»".
std::string PointsAndMark(int points, int maxPoints, const std::string& mark) {
    std::string text = std::to_string(points) + "/" + std::to_string(maxPoints);
    if (!mark.empty()) text += " «" + mark + "»";
    return text;
}

// Opens the test to regrade; an encoded or sealed test only with its password, since its
// scores are its answer key. False, with the reason told, when it cannot be used.
bool OpenTestToRegrade(const std::string& testFile, bool passwordFromStdin, TestSource& source,
                       std::string& password, std::ostream& err) {
    if (!source.Open(testFile) && !source.IsLocked()) {
        err << "тест не открывается: " << testFile << '\n';
        return false;
    }
    if (!source.IsEncoded() && !source.IsLocked()) return true;
    PasswordInput input(passwordFromStdin);
    const std::optional<std::string> given = input.Ask("Пароль теста: ");
    if (!given) {
        err << "ardo-tool: " << input.Problem() << '\n';
        return false;
    }
    password = *given;
    switch (source.Unlock(password)) {
        case TestSource::PasswordCheck::Accepted:
            return true;
        case TestSource::PasswordCheck::Wrong:
            err << "ardo-tool: неверный пароль теста: " << testFile << '\n';
            return false;
        case TestSource::PasswordCheck::Refused:
            break;
    }
    PrintMessage(err, source.Status());
    return false;
}

// Opens the protected answers of the test's results with the password given; a result
// whose answers do not open is named, and the regrade passes it over.
void OpenRecordedAnswers(std::vector<ResultEvent>& events, const std::string& testFile,
                         SealedQuestions& answers, std::ostream& err) {
    for (ResultEvent& event : events) {
        if (!event.testEncoded || !Rescoring::IsOfTest(event, testFile) || answers.Open(event)) {
            continue;
        }
        err << event.time << "  " << event.name
            << ": ответы результата не открываются паролем теста, результат оставлен как был\n";
    }
}

// The regrade's results for the server go through the spool, as every result does, and are
// handed on at once; what the server cannot take now waits there for the next push.
int SendRegradedToServer(const std::vector<ResultEvent>& replacements, const Settings& settings,
                         std::ostream& out, std::ostream& err) {
    if (settings.resultsServer.empty() || replacements.empty()) return kExitSuccess;
    ResultSpool spool(ResultSpool::DefaultFolder());
    const ResultRecorder recorder(true, spool);
    for (const ResultEvent& replacement : replacements) {
        std::string error;
        if (!spool.Keep(*recorder.RegradedRecord(replacement, ""), error)) {
            err << "ardo-tool: " << error << '\n';
            return kExitFailure;
        }
    }
    return ReportServerPush(SpoolDelivery::HandOn(spool, settings.resultsServer, false), out, err);
}

// Scores the latest recorded result of every attempt at the test again, from the answers
// its results record kept, against the test as it stands now, and shows the old and the
// new points and marks side by side. With --write each result that changes gets a new
// result naming it as the one it replaces, appended to the file it was read from (and sent
// to the results server when the settings name one); the old results stay as they are.
int RunRegrade(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    bool write = false;
    bool passwordFromStdin = false;
    std::vector<std::string> positional;
    for (const std::string& argument : arguments) {
        if (argument == "--write") {
            write = true;
        } else if (argument == "--password-stdin") {
            passwordFromStdin = true;
        } else if (argument.starts_with("--")) {
            return Usage(err);
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() < 2) return Usage(err);
    const std::string& testFile = positional[0];
    const std::vector<std::string> files(positional.begin() + 1, positional.end());
    TestSource source;
    std::string password;
    if (!OpenTestToRegrade(testFile, passwordFromStdin, source, password, err)) {
        return kExitFailure;
    }
    // A protected test's recorded answers open with the same password.
    SealedQuestions answers(std::move(password));
    const Settings settings = write ? Settings::Load(err) : Settings();

    // Every file is read before any is written, so that a regrade's result is never
    // regraded again in the same run and the latest result of each attempt is the one
    // scored, whichever file holds what it replaced.
    std::vector<ResultsReader::Report> reports(files.size());
    ResultSelection latest;
    bool anyOpened = false;
    for (std::size_t f = 0; f < files.size(); ++f) {
        anyOpened = ResultsReader::ReadFile(files[f], reports[f]) || anyOpened;
        for (const std::string& problem : reports[f].problems) err << problem << '\n';
        for (const ResultEvent& event : reports[f].events) latest.Survey(event);
    }
    if (!anyOpened) return kExitFailure;

    const Regrading regrading(source, testFile);
    int results = 0;
    std::vector<ResultEvent> written;
    for (std::size_t f = 0; f < files.size(); ++f) {
        std::vector<ResultsFile::IdentifiedRow> rows;
        OpenRecordedAnswers(reports[f].events, testFile, answers, err);
        for (const Regrading::Line& line : regrading.Lines(reports[f].events, latest)) {
            const ResultEvent& event = line.recorded;
            const ResultEvent& now = line.replacement;
            ++results;
            out << event.time << "  " << event.name << ": было "
                << PointsAndMark(event.points, event.maxPoints, event.mark) << ", стало "
                << PointsAndMark(now.points, now.maxPoints, now.mark)
                << (line.changes ? "  — изменится" : "") << '\n';
            if (!line.changes) continue;
            rows.push_back({now.id, ResultsFile::Row(now)});
            written.push_back(now);
        }
        std::string error;
        if (write && !rows.empty() && ResultsFile::AppendRowsOnce(files[f], rows, error) < 0) {
            err << "ardo-tool: " << error << '\n';
            return kExitFailure;
        }
    }
    const int changed = static_cast<int>(written.size());
    if (!write) {
        out << "результатов теста: " << results << ", изменятся: " << changed
            << "; файлы результатов не изменены (запишет --write)\n";
        return kExitSuccess;
    }
    out << "результатов теста: " << results << ", записано новых результатов: " << changed
        << "; прежние результаты сохранены\n";
    return SendRegradedToServer(written, settings, out, err);
}

}  // namespace

int RunResultsCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err) {
    if (arguments.empty()) return Usage(err);
    const std::string& name = arguments[0];
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (name == "summary") return RunSummary(rest, out, err);
    if (name == "export") return RunExport(rest, out, err);
    if (name == "import-journal") return RunImportJournal(rest, out, err);
    if (name == "regrade") return RunRegrade(rest, out, err);
    if (name == "push") return RunPush(rest, out, err);
    if (name == "init-server") return RunInitServerCommand(rest, out, err);
    return Usage(err);
}

}  // namespace ardo
