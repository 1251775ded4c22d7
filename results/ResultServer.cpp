#include "results/ResultServer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "results/PostgresLibrary.h"
#include "text/Cp1251.h"
#include "text/NumberText.h"

namespace ardo {

namespace {

// Each step takes the schema from the version before it to its own; a database at version
// n runs the steps after the n-th. Steps are never changed once released: a new schema is
// a new step.
constexpr std::array<const char*, ResultServer::kSchemaVersion> kSchemaSteps = {
    R"sql(
CREATE TABLE result_events (
    id           uuid PRIMARY KEY,
    event_time   timestamptz NOT NULL,
    local_time   text NOT NULL,
    kind         text NOT NULL CHECK (kind IN ('начат', 'завершён')),
    test_title   text NOT NULL,
    test_file    text NOT NULL,
    name         text NOT NULL,
    computer     text NOT NULL,
    points       integer,
    max_points   integer,
    percent      double precision,
    mark         text,
    away_count   integer NOT NULL DEFAULT 0,
    away_seconds integer NOT NULL DEFAULT 0,
    received     timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX result_events_event_time ON result_events (event_time);
CREATE INDEX result_events_test_file ON result_events (test_file);
CREATE TABLE result_questions (
    event_id   uuid NOT NULL REFERENCES result_events (id) ON DELETE CASCADE,
    position   integer NOT NULL,
    number     integer NOT NULL,
    points     integer NOT NULL,
    max_points integer NOT NULL,
    answers    text NOT NULL,
    PRIMARY KEY (event_id, position)
);
)sql",
    // Version 2: what an administrator's queries need. The event kind becomes a code, the
    // Russian words stay in a view (and the words older programs still send are turned
    // into the codes as they arrive); a finish names its attempt, a regrade the result it
    // replaces; the mark's place in the test's order; the ticked answers as integers.
    R"sql(
ALTER TABLE result_events DROP CONSTRAINT result_events_kind_check;
UPDATE result_events SET kind = CASE kind WHEN 'начат' THEN 'started' ELSE 'finished' END;
ALTER TABLE result_events
    ADD CONSTRAINT result_events_kind_check CHECK (kind IN ('started', 'finished')),
    ADD COLUMN attempt_id uuid,
    ADD COLUMN replaces_id uuid,
    ADD COLUMN mark_place integer;
CREATE FUNCTION result_events_kind_code() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.kind := CASE NEW.kind WHEN 'начат' THEN 'started' WHEN 'завершён' THEN 'finished'
                ELSE NEW.kind END;
    RETURN NEW;
END
$$;
CREATE TRIGGER result_events_kind_code BEFORE INSERT ON result_events
    FOR EACH ROW EXECUTE FUNCTION result_events_kind_code();
CREATE INDEX result_events_name ON result_events (name);
CREATE INDEX result_events_test_title ON result_events (test_title);
CREATE INDEX result_events_attempt_id ON result_events (attempt_id);
CREATE INDEX result_events_replaces_id ON result_events (replaces_id);

ALTER TABLE result_questions ADD COLUMN ticked integer[];
UPDATE result_questions SET ticked = string_to_array(regexp_replace(answers, '\s', '', 'g'), ',')::integer[]
    WHERE answers ~ '^\s*([0-9]{1,9}\s*(,\s*[0-9]{1,9}\s*)*)?$';

DELETE FROM schema_version;
ALTER TABLE schema_version
    ADD COLUMN single boolean NOT NULL DEFAULT true CHECK (single) UNIQUE;

CREATE VIEW result_events_ru AS
SELECT e.*, CASE e.kind WHEN 'started' THEN 'начат' ELSE 'завершён' END AS kind_ru
FROM result_events e;

CREATE VIEW latest_results AS
SELECT e.* FROM result_events e
WHERE e.kind = 'finished'
  AND NOT EXISTS (SELECT 1 FROM result_events r WHERE r.replaces_id = e.id);

CREATE VIEW class_marks AS
SELECT test_title, test_file, name, event_time, points, max_points, percent, mark, mark_place
FROM latest_results;

CREATE VIEW item_difficulty AS
SELECT e.test_title, e.test_file, q.number, count(*) AS asked,
       count(*) FILTER (WHERE q.points >= q.max_points AND q.max_points > 0) AS full_marks,
       round(100.0 * sum(q.points) / nullif(sum(q.max_points), 0), 1) AS facility
FROM latest_results e JOIN result_questions q ON q.event_id = e.id
GROUP BY e.test_title, e.test_file, q.number;

CREATE VIEW unfinished_attempts AS
SELECT s.id, s.event_time, s.test_title, s.test_file, s.name, s.computer
FROM result_events s
WHERE s.kind = 'started'
  AND NOT EXISTS (SELECT 1 FROM result_events f
                  WHERE f.kind = 'finished' AND f.attempt_id = s.id)
  AND NOT EXISTS (SELECT 1 FROM result_events f
                  WHERE f.kind = 'finished' AND f.attempt_id IS NULL AND f.name = s.name
                    AND f.test_file = s.test_file AND f.computer = s.computer
                    AND f.event_time >= s.event_time);

COMMENT ON TABLE schema_version IS 'The version of these tables; one row, written by ardo-tool results init-server';
COMMENT ON COLUMN schema_version.version IS 'The schema version the tables are at';
COMMENT ON COLUMN schema_version.single IS 'Always true: keeps the table to one row';
COMMENT ON TABLE result_events IS 'One row per test event: a test page handed out (started) or a result scored (finished)';
COMMENT ON COLUMN result_events.id IS 'The event''s UUID, the same as in the results file';
COMMENT ON COLUMN result_events.event_time IS 'When the event happened';
COMMENT ON COLUMN result_events.local_time IS 'The same time as the pupil''s computer wrote it: ISO 8601 with its offset';
COMMENT ON COLUMN result_events.kind IS 'started or finished (the Russian words are in the view result_events_ru)';
COMMENT ON COLUMN result_events.test_title IS 'The test''s title';
COMMENT ON COLUMN result_events.test_file IS 'The path of the test''s file on the pupil''s computer';
COMMENT ON COLUMN result_events.name IS 'The name the pupil typed';
COMMENT ON COLUMN result_events.computer IS 'The host name of the pupil''s computer';
COMMENT ON COLUMN result_events.points IS 'Points got; NULL for a started event';
COMMENT ON COLUMN result_events.max_points IS 'The most points the questions asked could give; NULL for a started event';
COMMENT ON COLUMN result_events.percent IS 'Points as a percentage of the maximum; NULL for a started event';
COMMENT ON COLUMN result_events.mark IS 'The mark''s text, tags stripped; NULL for a started event';
COMMENT ON COLUMN result_events.mark_place IS 'Where the mark stands among the test''s marks from the lowest up (1 for the lowest), for sorting and averaging; NULL when no mark or not known';
COMMENT ON COLUMN result_events.away_count IS 'Exam mode: how often the pupil left the test window';
COMMENT ON COLUMN result_events.away_seconds IS 'Exam mode: how many seconds in all the pupil was away from the test window';
COMMENT ON COLUMN result_events.attempt_id IS 'On a finished event: the id of the started event of the same attempt; NULL when not known';
COMMENT ON COLUMN result_events.replaces_id IS 'On a regraded result: the id of the result it replaces, which stays; NULL otherwise';
COMMENT ON COLUMN result_events.received IS 'When the row reached the server';
COMMENT ON TABLE result_questions IS 'One row per question asked in a finished event';
COMMENT ON COLUMN result_questions.event_id IS 'The finished event (result_events.id)';
COMMENT ON COLUMN result_questions.position IS 'The question''s place on the pupil''s page, from 1';
COMMENT ON COLUMN result_questions.number IS 'The question''s number in the test file';
COMMENT ON COLUMN result_questions.points IS 'Points got for the question';
COMMENT ON COLUMN result_questions.max_points IS 'The most points the question could give';
COMMENT ON COLUMN result_questions.answers IS 'The answers given as the results file keeps them: the ticked numbers (1,3), or the typed, ordered or matched answers';
COMMENT ON COLUMN result_questions.ticked IS 'The ticked answers'' numbers; NULL for typed, ordered or matched answers and for an encoded test';
COMMENT ON VIEW result_events_ru IS 'result_events with the kind also in Russian words (kind_ru)';
COMMENT ON VIEW latest_results IS 'Finished results that no regrade replaced: the ones that count';
COMMENT ON VIEW class_marks IS 'Each pupil''s latest result of each test with its mark and the mark''s place';
COMMENT ON VIEW item_difficulty IS 'Per test and question: how often asked, how often given full marks, and the facility (points got as a percentage of the points possible) over the latest results';
COMMENT ON VIEW unfinished_attempts IS 'Started attempts that no finished result belongs to: who has started and not finished';
)sql",
};

// Serialises schema changes of concurrent init-server runs (any fixed number will do).
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7311460256)";

// A batch of events and their questions, each column an array with an element per row
// (ArrayLiteral). The time is sent once, as the text it is and as the instant it names. No
// conflict target: that would need the right to read ids, which a pupil's role lacks.
constexpr const char* kInsertEvents =
    "INSERT INTO result_events (id, event_time, local_time, kind, test_title, test_file, name,"
    " computer, points, max_points, percent, mark, away_count, away_seconds, attempt_id,"
    " replaces_id, mark_place)"
    " SELECT id, local_time::timestamptz, local_time, kind, test_title, test_file, name,"
    " computer, points, max_points, percent, mark, away_count, away_seconds, attempt_id,"
    " replaces_id, mark_place"
    " FROM unnest($1::uuid[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[],"
    " $7::text[], $8::integer[], $9::integer[], $10::double precision[], $11::text[],"
    " $12::integer[], $13::integer[], $14::uuid[], $15::uuid[], $16::integer[])"
    " AS batch (id, local_time, kind, test_title, test_file, name, computer, points,"
    " max_points, percent, mark, away_count, away_seconds, attempt_id, replaces_id, mark_place)"
    " ON CONFLICT DO NOTHING";

// The ticked answers come as the text of an integer array each (a batch cannot hold arrays
// of different lengths), or NULL.
constexpr const char* kInsertQuestions =
    "INSERT INTO result_questions (event_id, position, number, points, max_points, answers,"
    " ticked)"
    " SELECT event_id, position, number, points, max_points, answers, ticked::integer[]"
    " FROM unnest($1::uuid[], $2::integer[], $3::integer[], $4::integer[], $5::integer[],"
    " $6::text[], $7::text[])"
    " AS batch (event_id, position, number, points, max_points, answers, ticked)";

// The same for a server still at version 1, until init-server brings it up to date.
constexpr const char* kInsertEventsVersion1 =
    "INSERT INTO result_events (id, event_time, local_time, kind, test_title, test_file, name,"
    " computer, points, max_points, percent, mark, away_count, away_seconds)"
    " SELECT id, local_time::timestamptz, local_time, kind, test_title, test_file, name,"
    " computer, points, max_points, percent, mark, away_count, away_seconds"
    " FROM unnest($1::uuid[], $2::text[], $3::text[], $4::text[], $5::text[], $6::text[],"
    " $7::text[], $8::integer[], $9::integer[], $10::double precision[], $11::text[],"
    " $12::integer[], $13::integer[])"
    " AS batch (id, local_time, kind, test_title, test_file, name, computer, points,"
    " max_points, percent, mark, away_count, away_seconds)"
    " ON CONFLICT DO NOTHING";

constexpr const char* kInsertQuestionsVersion1 =
    "INSERT INTO result_questions (event_id, position, number, points, max_points, answers)"
    " SELECT * FROM unnest($1::uuid[], $2::integer[], $3::integer[], $4::integer[],"
    " $5::integer[], $6::text[])";

// Added to the questions' insert when some event of the batch was there already: its
// questions are there as well (they came in its transaction), so they are skipped just as
// it is.
constexpr std::string_view kSkipThoseThere = " ON CONFLICT DO NOTHING";

constexpr const char* kSelectEvents =
    "SELECT id, local_time, kind, test_title, test_file, name, computer, points, max_points,"
    " percent, mark, away_count, away_seconds, attempt_id, replaces_id, mark_place"
    " FROM result_events ORDER BY event_time, id";
constexpr const char* kSelectEventsVersion1 =
    "SELECT id, local_time, kind, test_title, test_file, name, computer, points, max_points,"
    " percent, mark, away_count, away_seconds, NULL, NULL, NULL"
    " FROM result_events ORDER BY event_time, id";

constexpr const char* kSelectQuestions =
    "SELECT event_id, number, points, max_points, answers FROM result_questions"
    " ORDER BY event_id, position";

constexpr const char* kNoTables =
    "На сервере результатов нет таблиц: создайте их командой ardo-tool results init-server.";

// SQLSTATE of a table that does not exist, and of a column.
constexpr std::string_view kUndefinedTable = "42P01";
constexpr std::string_view kUndefinedColumn = "42703";

// The kind as the server keeps it from version 2 on, and as version 1 did.
std::string_view KindCode(ResultEvent::Kind kind) {
    return kind == ResultEvent::Kind::Finished ? "finished" : "started";
}

bool KindFromServer(std::string_view text, ResultEvent::Kind& kind) {
    if (text == "started" || text == "finished") {
        kind = text == "finished" ? ResultEvent::Kind::Finished : ResultEvent::Kind::Started;
        return true;
    }
    return ParseKind(text, kind);
}

// The answers cell as the integers ticked, "{1,3}" ("{}" for none), when it is a plain
// list of answer numbers; nothing for a typed, ordered or matched answer (or any cell
// that is no such list, as an encoded test's).
std::optional<std::string> TickedArray(std::string_view cell) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!cell.empty() && blank(cell.front())) cell.remove_prefix(1);
    while (!cell.empty() && blank(cell.back())) cell.remove_suffix(1);
    std::string array = "{";
    while (!cell.empty()) {
        const std::size_t comma = cell.find(',');
        std::string_view number = cell.substr(0, comma);
        cell = comma == std::string_view::npos ? std::string_view() : cell.substr(comma + 1);
        while (!number.empty() && blank(number.front())) number.remove_prefix(1);
        while (!number.empty() && blank(number.back())) number.remove_suffix(1);
        // Nine digits at most: the number fits an integer column.
        if (number.empty() || number.size() > 9 ||
            number.find_first_not_of("0123456789") != std::string_view::npos ||
            (comma != std::string_view::npos && cell.empty())) {
            return std::nullopt;
        }
        if (array.size() > 1) array += ',';
        array += number;
    }
    return array + '}';
}

// A statement's result, freed by the library that made it.
struct ResultDeleter {
    const PostgresLibrary* pq;
    void operator()(PGresult* result) const { (*pq)->PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

const PostgresLibrary& LibraryOf(const Result& result) {
    return *result.get_deleter().pq;
}

struct ConnInfoDeleter {
    const PostgresLibrary* pq;
    void operator()(PQconninfoOption* options) const { (*pq)->PQconninfoFree(options); }
};
using ConnInfo = std::unique_ptr<PQconninfoOption, ConnInfoDeleter>;

// Empty when the string does not parse, or when there is no library to parse it with.
ConnInfo ParseConnectionString(const PostgresLibrary& pq, const std::string& connectionString) {
    if (!pq.Loaded()) return ConnInfo(nullptr, ConnInfoDeleter{&pq});
    char* parseError = nullptr;
    ConnInfo options(pq->PQconninfoParse(connectionString.c_str(), &parseError),
                     ConnInfoDeleter{&pq});
    // The parser's message may quote part of the string, the password included.
    pq->PQfreemem(parseError);
    return options;
}

// Text that is valid UTF-8: a malformed byte becomes U+FFFD, so that a file name in another
// encoding still reaches the server (whose text columns take UTF-8 only).
std::string ValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, i, codePoint);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            ++i;
        } else {
            valid.append(text, i, length);
            i += length;
        }
    }
    return valid;
}

std::string FormatDouble(double value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

// An array literal built element by element: "{" elements "}", each element quoted with
// its backslashes and quotes escaped, or NULL.
void AppendElement(std::string& array, std::string_view value) {
    array += array.empty() ? "{\"" : ",\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') array += '\\';
        array += c;
    }
    array += '"';
}

void AppendNull(std::string& array) {
    array += array.empty() ? "{NULL" : ",NULL";
}

void AppendElement(std::string& array, int value) {
    AppendElement(array, std::to_string(value));
}

std::string ArrayLiteral(std::string array) {
    return array.empty() ? std::string("{}") : array + '}';
}

// The columns of kInsertEvents and of kInsertQuestions for a batch of events; a server at
// version 1 takes the first 13 and 6 of them, with the kind in its words.
struct BatchColumns {
    std::array<std::string, 16> events;
    std::array<std::string, 7> questions;
};

void AppendId(std::string& array, const std::string& id) {
    if (id.empty()) {
        AppendNull(array);
    } else {
        AppendElement(array, id);
    }
}

void AppendEvent(BatchColumns& columns, const ResultEvent& event, int schema) {
    std::array<std::string, 16>& c = columns.events;
    AppendElement(c[0], event.id);
    AppendElement(c[1], event.time);
    AppendElement(c[2], schema >= 2 ? KindCode(event.kind) : KindText(event.kind));
    AppendElement(c[3], ValidUtf8(event.testTitle));
    AppendElement(c[4], ValidUtf8(event.testFile));
    AppendElement(c[5], ValidUtf8(event.name));
    AppendElement(c[6], ValidUtf8(event.computer));
    // A test only started has no score yet.
    if (event.kind == ResultEvent::Kind::Finished) {
        AppendElement(c[7], event.points);
        AppendElement(c[8], event.maxPoints);
        AppendElement(c[9], FormatDouble(event.percent));
        AppendElement(c[10], ValidUtf8(event.mark));
    } else {
        for (std::size_t k = 7; k <= 10; ++k) AppendNull(c[k]);
    }
    AppendElement(c[11], event.awayCount);
    AppendElement(c[12], event.awaySeconds);
    AppendId(c[13], event.attemptId);
    AppendId(c[14], event.replacesId);
    if (event.kind == ResultEvent::Kind::Finished && event.markPlace > 0) {
        AppendElement(c[15], event.markPlace);
    } else {
        AppendNull(c[15]);
    }

    std::array<std::string, 7>& q = columns.questions;
    for (std::size_t i = 0; i < event.questions.size(); ++i) {
        const QuestionOutcome& question = event.questions[i];
        AppendElement(q[0], event.id);
        AppendElement(q[1], static_cast<int>(i + 1));
        AppendElement(q[2], question.number);
        AppendElement(q[3], question.points);
        AppendElement(q[4], question.maxPoints);
        AppendElement(q[5], ValidUtf8(question.answers));
        const std::optional<std::string> ticked = TickedArray(question.answers);
        if (ticked) {
            AppendElement(q[6], *ticked);
        } else {
            AppendNull(q[6]);
        }
    }
}

// The batch's columns, its events in the order of their ids: batches that share events
// (two pushes of one spool at once) then take the rows' locks in the same order and never
// wait for each other in a circle.
BatchColumns ColumnsOf(std::span<const ResultEvent> events, int schema) {
    std::vector<const ResultEvent*> byId;
    byId.reserve(events.size());
    for (const ResultEvent& event : events) byId.push_back(&event);
    std::sort(byId.begin(), byId.end(),
              [](const ResultEvent* a, const ResultEvent* b) { return a->id < b->id; });
    BatchColumns columns;
    for (const ResultEvent* event : byId) AppendEvent(columns, *event, schema);
    for (std::string& column : columns.events) column = ArrayLiteral(std::move(column));
    for (std::string& column : columns.questions) column = ArrayLiteral(std::move(column));
    return columns;
}

// The first count columns as statement parameters.
template <std::size_t N>
std::vector<const char*> Parameters(const std::array<std::string, N>& columns, std::size_t count) {
    std::vector<const char*> parameters;
    for (std::size_t i = 0; i < count && i < N; ++i) parameters.push_back(columns[i].c_str());
    return parameters;
}

int IntField(const Result& result, int row, int column) {
    const PostgresLibrary& pq = LibraryOf(result);
    return pq->PQgetisnull(result.get(), row, column)
               ? 0
               : std::atoi(pq->PQgetvalue(result.get(), row, column));
}

// The server writes numbers with a point whatever the locale; ReadDecimal reads them so,
// where strtod would follow a Russian locale's decimal comma.
double DoubleField(const Result& result, int row, int column) {
    const PostgresLibrary& pq = LibraryOf(result);
    if (pq->PQgetisnull(result.get(), row, column)) return 0;
    return ReadDecimal(pq->PQgetvalue(result.get(), row, column)).value_or(0);
}

std::string TextField(const Result& result, int row, int column) {
    const PostgresLibrary& pq = LibraryOf(result);
    return pq->PQgetisnull(result.get(), row, column) ? std::string()
                                                      : pq->PQgetvalue(result.get(), row, column);
}

// Runs a statement with text parameters; a null pointer stands for SQL NULL.
Result ExecuteParams(const PostgresLibrary& pq, pg_conn* connection, const char* sql,
                     const std::vector<const char*>& parameters) {
    return Result(pq->PQexecParams(connection, sql, static_cast<int>(parameters.size()), nullptr,
                                   parameters.data(), nullptr, nullptr, 0),
                  ResultDeleter{&pq});
}

Result ExecuteQuery(const PostgresLibrary& pq, pg_conn* connection, const char* sql) {
    return Result(pq->PQexec(connection, sql), ResultDeleter{&pq});
}

bool Succeeded(const Result& result) {
    const ExecStatusType status = LibraryOf(result)->PQresultStatus(result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string_view SqlState(const Result& result) {
    const char* state = LibraryOf(result)->PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    return state != nullptr ? std::string_view(state) : std::string_view();
}

}  // namespace

ResultServer::ResultServer(std::string connectionString)
    : ResultServer(std::move(connectionString), PostgresLibrary::Shared()) {}

ResultServer::ResultServer(std::string connectionString, const PostgresLibrary& library)
    : m_connectionString(std::move(connectionString)), m_pq(library) {
    if (ConnInfo options = ParseConnectionString(m_pq, m_connectionString)) {
        for (PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
            if (std::string_view(option->keyword) == "password" && option->val != nullptr) {
                m_password = option->val;
            }
        }
    }
}

ResultServer::~ResultServer() {
    Disconnect();
}

void ResultServer::Disconnect() {
    if (m_connection != nullptr) m_pq->PQfinish(m_connection);
    m_connection = nullptr;
    // The next connection may find the server brought up to date meanwhile.
    m_version1Server = false;
}

bool ResultServer::IsConnected() const {
    return m_connection != nullptr && m_pq->PQstatus(m_connection) == CONNECTION_OK;
}

bool ResultServer::Fail(const std::string& message) {
    m_error = message;
    if (!m_password.empty()) {
        for (std::size_t at = m_error.find(m_password); at != std::string::npos;
             at = m_error.find(m_password, at)) {
            m_error.replace(at, m_password.size(), "***");
        }
    }
    while (!m_error.empty() && (m_error.back() == '\n' || m_error.back() == ' ')) {
        m_error.pop_back();
    }
    // A connection broken under a statement is opened afresh next time.
    if (m_connection != nullptr && m_pq->PQstatus(m_connection) != CONNECTION_OK) Disconnect();
    return false;
}

bool ResultServer::Connect() {
    if (IsConnected()) return true;
    Disconnect();
    // Without libpq the server cannot be reached: the caller keeps what it meant to send.
    if (!m_pq.Loaded()) return Fail(m_pq.Error());
    if (!ParseConnectionString(m_pq, m_connectionString)) {
        return Fail(
            "Строка подключения к серверу результатов ([results] server) не разобрана: "
            "проверьте её запись.");
    }
    // Defaults come first and the user's string after them, so that its own settings win;
    // the client encoding comes last, since every text sent and read here is UTF-8.
    const std::string timeout = std::to_string(kConnectTimeoutSeconds);
    const std::array<const char*, 8> keywords = {
        "connect_timeout",           "keepalives_idle", "keepalives_interval", "keepalives_count",
        "fallback_application_name", "dbname",          "client_encoding",     nullptr};
    const std::array<const char*, 8> values = {
        timeout.c_str(), "10", "5", "3", "ardo", m_connectionString.c_str(), "UTF8", nullptr};
    m_connection = m_pq->PQconnectdbParams(keywords.data(), values.data(), 1);
    if (m_connection == nullptr) return Fail("Не хватило памяти для подключения к серверу.");
    if (m_pq->PQstatus(m_connection) != CONNECTION_OK) {
        const std::string reason = m_pq->PQerrorMessage(m_connection);
        Disconnect();
        return Fail("Сервер результатов недоступен: " + reason);
    }
    Execute("SET client_min_messages = warning");
    return true;
}

bool ResultServer::Begin(const char* sql) {
    if (!Connect()) return false;
    if (Execute(sql)) return true;
    // A connection that the server dropped since its last use (a restart) is only noticed
    // now: one fresh attempt.
    return !IsConnected() && Connect() && Execute(sql);
}

void ResultServer::Rollback() {
    // The reason already given stays: a connection that is gone has nothing to undo.
    if (!IsConnected()) return;
    m_pq->PQclear(m_pq->PQexec(m_connection, "ROLLBACK"));
}

bool ResultServer::Execute(const char* sql) {
    const Result result = ExecuteQuery(m_pq, m_connection, sql);
    if (Succeeded(result)) return true;
    return Fail(m_pq->PQerrorMessage(m_connection));
}

int ResultServer::SchemaVersion() {
    if (!Connect()) return -1;
    const Result exists =
        ExecuteQuery(m_pq, m_connection, "SELECT to_regclass('schema_version') IS NOT NULL");
    if (!Succeeded(exists)) {
        Fail(m_pq->PQerrorMessage(m_connection));
        return -1;
    }
    if (std::string_view(m_pq->PQgetvalue(exists.get(), 0, 0)) != "t") return 0;
    const Result version =
        ExecuteQuery(m_pq, m_connection, "SELECT max(version) FROM schema_version");
    if (!Succeeded(version)) {
        Fail(m_pq->PQerrorMessage(m_connection));
        return -1;
    }
    return IntField(version, 0, 0);
}

bool ResultServer::CreateSchema(int target) {
    target = std::clamp(target, 1, kSchemaVersion);
    if (!Begin("BEGIN") || !Execute(kSchemaLock) ||
        !Execute("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)")) {
        Rollback();
        return false;
    }
    const int version = SchemaVersion();
    if (version < 0) {
        Rollback();
        return false;
    }
    if (version > kSchemaVersion) {
        Rollback();
        return Fail("Схема сервера результатов (версия " + std::to_string(version) +
                    ") новее этой программы (версия " + std::to_string(kSchemaVersion) +
                    "): обновите программу.");
    }
    if (version >= target) return Execute("COMMIT");
    for (int step = version; step < target; ++step) {
        if (!Execute(kSchemaSteps[static_cast<std::size_t>(step)])) {
            Rollback();
            return false;
        }
    }
    // The table holds the one version the steps reached.
    const std::string record =
        "DELETE FROM schema_version;"
        " INSERT INTO schema_version (version) VALUES (" +
        std::to_string(target) + ")";
    if (!Execute(record.c_str())) {
        Rollback();
        return false;
    }
    m_version1Server = false;
    return Execute("COMMIT");
}

ResultServer::Outcome ResultServer::Insert(const ResultEvent& event) {
    int added = 0;
    if (!InsertBatch(std::span(&event, 1), added)) return Outcome::Failed;
    return added == 1 ? Outcome::Added : Outcome::AlreadyThere;
}

bool ResultServer::InsertBatch(std::span<const ResultEvent> events, int& added) {
    added = 0;
    if (events.empty()) return true;
    // A pupil's role may not read schema_version: a server still at version 1 is known by
    // the columns it lacks, and is then written as version 1 was, until init-server.
    bool missingColumn = false;
    if (!m_version1Server && InsertBatchAt(2, events, added, missingColumn)) return true;
    if (!m_version1Server && !missingColumn) return false;
    m_version1Server = true;
    return InsertBatchAt(1, events, added, missingColumn);
}

bool ResultServer::InsertBatchAt(int schema, std::span<const ResultEvent> events, int& added,
                                 bool& missingColumn) {
    const BatchColumns columns = ColumnsOf(events, schema);
    const bool version1 = schema < 2;
    if (!Begin("BEGIN")) return false;
    const Result inserted =
        ExecuteParams(m_pq, m_connection, version1 ? kInsertEventsVersion1 : kInsertEvents,
                      Parameters(columns.events, version1 ? 13 : 16));
    // When every event of the batch is new, none of their questions can be on the server:
    // a question row comes only with its event, in its transaction, and the foreign key
    // holds none without it. They then go in without the server looking for each one
    // first, which is a good part of the batch's time.
    const bool allNew =
        Succeeded(inserted) && std::atoi(m_pq->PQcmdTuples(inserted.get())) == std::ssize(events);
    const std::string questionsSql =
        std::string(version1 ? kInsertQuestionsVersion1 : kInsertQuestions) +
        std::string(allNew ? "" : kSkipThoseThere);
    const Result questions = Succeeded(inserted)
                                 ? ExecuteParams(m_pq, m_connection, questionsSql.c_str(),
                                                 Parameters(columns.questions, version1 ? 6 : 7))
                                 : Result(nullptr, ResultDeleter{&m_pq});
    if (!Succeeded(inserted) || !Succeeded(questions)) {
        const bool noTables = SqlState(inserted) == kUndefinedTable;
        missingColumn = SqlState(inserted) == kUndefinedColumn;
        const std::string reason = m_pq->PQerrorMessage(m_connection);
        Rollback();
        return Fail(noTables ? kNoTables : "Сервер результатов не принял запись: " + reason);
    }
    if (!Execute("COMMIT")) return false;
    added = std::atoi(m_pq->PQcmdTuples(inserted.get()));
    return true;
}

bool ResultServer::ReadEvents(std::vector<ResultEvent>& events) {
    events.clear();
    // One snapshot for both queries, so that every event read has all its questions.
    if (!Begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) return false;
    // A server at version 1 lacks the newer columns; it is read as it is.
    const int version = SchemaVersion();
    const Result rows =
        ExecuteQuery(m_pq, m_connection, version == 1 ? kSelectEventsVersion1 : kSelectEvents);
    const Result questions = ExecuteQuery(m_pq, m_connection, kSelectQuestions);
    if (!Succeeded(rows) || !Succeeded(questions)) {
        const bool noTables = SqlState(rows) == kUndefinedTable;
        const std::string reason = m_pq->PQerrorMessage(m_connection);
        Rollback();
        return Fail(noTables ? kNoTables : "Не удалось прочитать результаты с сервера: " + reason);
    }
    Execute("COMMIT");

    std::map<std::string, std::size_t, std::less<>> byId;
    const int count = m_pq->PQntuples(rows.get());
    events.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        ResultEvent event;
        const Result& result = rows;
        event.id = TextField(result, row, 0);
        event.time = TextField(result, row, 1);
        KindFromServer(TextField(result, row, 2), event.kind);
        event.testTitle = TextField(result, row, 3);
        event.testFile = TextField(result, row, 4);
        event.name = TextField(result, row, 5);
        event.computer = TextField(result, row, 6);
        event.points = IntField(result, row, 7);
        event.maxPoints = IntField(result, row, 8);
        event.percent = DoubleField(result, row, 9);
        event.mark = TextField(result, row, 10);
        event.awayCount = IntField(result, row, 11);
        event.awaySeconds = IntField(result, row, 12);
        event.attemptId = TextField(result, row, 13);
        event.replacesId = TextField(result, row, 14);
        event.markPlace = IntField(result, row, 15);
        byId.emplace(event.id, events.size());
        events.push_back(std::move(event));
    }
    const int questionCount = m_pq->PQntuples(questions.get());
    for (int row = 0; row < questionCount; ++row) {
        const Result& result = questions;
        const auto owner = byId.find(std::string_view(m_pq->PQgetvalue(result.get(), row, 0)));
        if (owner == byId.end()) continue;
        QuestionOutcome question;
        question.number = IntField(result, row, 1);
        question.points = IntField(result, row, 2);
        question.maxPoints = IntField(result, row, 3);
        question.answers = TextField(result, row, 4);
        events[owner->second].questions.push_back(std::move(question));
    }
    return true;
}

bool ResultServer::ChangeStamp(std::string& stamp) {
    if (!Begin("BEGIN READ ONLY")) return false;
    const Result result = ExecuteQuery(m_pq, m_connection,
                                       "SELECT count(*) || ' ' || coalesce(max(received)::text, '')"
                                       " FROM result_events");
    if (!Succeeded(result)) {
        const bool noTables = SqlState(result) == kUndefinedTable;
        const std::string reason = m_pq->PQerrorMessage(m_connection);
        Rollback();
        return Fail(noTables ? kNoTables : "Не удалось прочитать результаты с сервера: " + reason);
    }
    stamp = TextField(result, 0, 0);
    return Execute("COMMIT");
}

std::string RedactConnectionString(const std::string& connectionString) {
    const PostgresLibrary& pq = PostgresLibrary::Shared();
    if (!pq.Loaded()) return "(строка подключения не показана: нет библиотеки libpq)";
    const ConnInfo options = ParseConnectionString(pq, connectionString);
    if (!options) return "(строка подключения не разобрана)";
    std::string shown;
    for (PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (option->val == nullptr) continue;
        if (!shown.empty()) shown += ' ';
        shown += option->keyword;
        shown += '=';
        shown += std::string_view(option->keyword) == "password" ? "***" : option->val;
    }
    return shown;
}

}  // namespace ardo
