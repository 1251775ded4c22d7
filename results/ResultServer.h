#pragma once

#include <span>
#include <string>
#include <vector>

#include "results/ResultEvent.h"

struct pg_conn;

namespace ardo {

class PostgresLibrary;

// The school's results server: a PostgreSQL database named by a libpq connection string
// (the settings file's [results] server). Every event is one row of result_events keyed by
// its UUID, with its questions in result_questions; an event sent twice stays one row, so
// anything that could not be confirmed may simply be sent again.
//
// Messages are Russian, UTF-8, and never hold the connection string's password. One object
// is one connection; it is not shared between threads.
class ResultServer {
public:
    // The schema this program writes and reads; init-server brings a database up to it.
    static constexpr int kSchemaVersion = 2;
    // The connect timeout used unless the connection string sets its own, in seconds: a
    // server out of reach must not hold anything up for long.
    static constexpr int kConnectTimeoutSeconds = 5;

    enum class Outcome {
        Added,         // the event is now on the server
        AlreadyThere,  // an event with its id was there before: nothing written
        Failed,        // nothing written; Error() says why
    };

    // Reaches the server through the program's libpq, opened here on first use.
    explicit ResultServer(std::string connectionString);
    // Through the given one, which must outlive this object. One that did not load makes
    // every call fail with its error.
    ResultServer(std::string connectionString, const PostgresLibrary& library);
    ~ResultServer();
    ResultServer(const ResultServer&) = delete;
    ResultServer& operator=(const ResultServer&) = delete;

    // Opens the connection unless it is open. False when the server cannot be reached or
    // refuses the login.
    bool Connect();
    bool IsConnected() const;

    // Creates the tables, or brings an older schema up to kSchemaVersion in place, its rows
    // kept (target: a lower version, for a server as an older program left it). Harmless
    // on a database that has them already, and safe when several run at once.
    bool CreateSchema(int target = kSchemaVersion);
    // The schema version found on the server, 0 for none, -1 on failure.
    int SchemaVersion();

    // Writes one event and its questions in one transaction.
    Outcome Insert(const ResultEvent& event);
    // Writes the events and their questions in one transaction, a few statements for the
    // whole batch: all of them arrive or none. added counts the events that were not on the
    // server before. False, with Error(), when the server took none of them. A server still
    // at schema version 1 is written as that version was (without what it has no columns
    // for) until init-server brings it up to date.
    bool InsertBatch(std::span<const ResultEvent> events, int& added);
    // Every event on the server, oldest first, with its questions.
    bool ReadEvents(std::vector<ResultEvent>& events);
    // A short text that changes whenever an event is added or removed, cheap to ask for.
    bool ChangeStamp(std::string& stamp);

    // What went wrong last, for the user.
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& message);
    bool Execute(const char* sql);
    // Ends the transaction under way without changing Error().
    void Rollback();
    // Connects and starts a transaction with the statement.
    bool Begin(const char* sql);
    void Disconnect();
    // InsertBatch in the statements of that schema version; missingColumn tells a server at
    // an older version.
    bool InsertBatchAt(int schema, std::span<const ResultEvent> events, int& added,
                       bool& missingColumn);

    std::string m_connectionString;
    const PostgresLibrary& m_pq;
    std::string m_password;  // only to keep it out of messages
    pg_conn* m_connection = nullptr;
    std::string m_error;
    // Found at schema version 1 by an insert on this connection.
    bool m_version1Server = false;
};

// The connection string as it may be shown or logged: the password replaced by "***".
// A string that does not parse is not shown at all.
std::string RedactConnectionString(const std::string& connectionString);

}  // namespace ardo
