#pragma once

#include <libpq-fe.h>

#include <string>

#include "platform/LibraryFunctions.h"

namespace ardo {

// The functions this program calls, under libpq's own names so that each call reads as
// its documentation does. A call of a new one means a line here and one in the .cpp.
struct PostgresFunctions {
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

    void FindIn(const SharedLibrary& library, std::string& missing);
};

// libpq, PostgreSQL's client library, opened (SharedLibrary) when the results server is
// first used rather than linked: it brings a dozen libraries with it (TLS, Kerberos, LDAP),
// and loading them at every start would delay the start dialog and the first test page of
// a program that may never reach a server.
class PostgresLibrary : public LibraryFunctions<PostgresFunctions> {
public:
    // The soname of the libpq this program is built against (Debian's package libpq5).
    static constexpr const char* kSoname = "libpq.so.5";

    // The program's libpq, opened by the first call (from any thread; later calls wait for
    // it and share it).
    static const PostgresLibrary& Shared();

    // Opens the library of that soname (Loaded(), Error()).
    explicit PostgresLibrary(const char* soname)
        : LibraryFunctions(soname, "клиента PostgreSQL", "libpq5") {}
};

}  // namespace ardo
