#pragma once

#include <libpq-fe.h>

#include <string>

namespace ardo {

// libpq, PostgreSQL's client library, opened when the results server is first used rather
// than linked: it brings a dozen libraries with it (TLS, Kerberos, LDAP), and loading them
// at every start would delay the start dialog and the first test page of a program that
// may never reach a server. The library is opened by its soname only, so the system's
// loader finds it where the package put it; no path from outside ever names it.
//
// Once open it stays open for the life of the process: libpq and the TLS library under it
// keep state that must not go while anything may still use it.
class PostgresLibrary {
public:
    // The soname of the libpq this program is built against (Debian's package libpq5).
    static constexpr const char* kSoname = "libpq.so.5";

    // The functions this program calls, under libpq's own names so that each call reads as
    // its documentation does. A call of a new one means a line here and one in the .cpp.
    struct Functions {
        decltype(&::PQconnectdbParams) PQconnectdbParams = nullptr;
        decltype(&::PQstatus) PQstatus = nullptr;
        decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
        decltype(&::PQfinish) PQfinish = nullptr;
        decltype(&::PQexec) PQexec = nullptr;
        decltype(&::PQexecParams) PQexecParams = nullptr;
        decltype(&::PQresultStatus) PQresultStatus = nullptr;
        decltype(&::PQresultErrorField) PQresultErrorField = nullptr;
        decltype(&::PQclear) PQclear = nullptr;
        decltype(&::PQntuples) PQntuples = nullptr;
        decltype(&::PQgetvalue) PQgetvalue = nullptr;
        decltype(&::PQgetisnull) PQgetisnull = nullptr;
        decltype(&::PQcmdTuples) PQcmdTuples = nullptr;
        decltype(&::PQconninfoParse) PQconninfoParse = nullptr;
        decltype(&::PQconninfoFree) PQconninfoFree = nullptr;
        decltype(&::PQfreemem) PQfreemem = nullptr;
    };

    // The program's libpq, opened by the first call (from any thread; later calls wait for
    // it and share it).
    static const PostgresLibrary& Shared();

    // Opens the library of that soname and resolves Functions. Loaded() tells whether every
    // function was found; if not, none is usable and Error() says why, in Russian.
    explicit PostgresLibrary(const char* soname);
    PostgresLibrary(const PostgresLibrary&) = delete;
    PostgresLibrary& operator=(const PostgresLibrary&) = delete;

    bool Loaded() const { return m_loaded; }
    const std::string& Error() const { return m_error; }

    // The functions; only while Loaded().
    const Functions* operator->() const { return &m_functions; }

private:
    bool Resolve(void* handle, const char* soname);

    Functions m_functions;
    bool m_loaded = false;
    std::string m_error;
};

}  // namespace ardo
