#include "results/PostgresLibrary.h"

namespace ardo {

void PostgresFunctions::FindIn(const SharedLibrary& library, std::string& missing) {
    // The name as written is the symbol looked up, so that the two cannot differ.
#define ARDO_FIND(name) library.Find(#name, name, missing)
    ARDO_FIND(PQconnectdbParams);
    ARDO_FIND(PQstatus);
    ARDO_FIND(PQerrorMessage);
    ARDO_FIND(PQfinish);
    ARDO_FIND(PQexec);
    ARDO_FIND(PQexecParams);
    ARDO_FIND(PQresultStatus);
    ARDO_FIND(PQresultErrorField);
    ARDO_FIND(PQclear);
    ARDO_FIND(PQntuples);
    ARDO_FIND(PQgetvalue);
    ARDO_FIND(PQgetisnull);
    ARDO_FIND(PQcmdTuples);
    ARDO_FIND(PQconninfoParse);
    ARDO_FIND(PQconninfoFree);
    ARDO_FIND(PQfreemem);
#undef ARDO_FIND
}

const PostgresLibrary& PostgresLibrary::Shared() {
    static const PostgresLibrary library(kSoname);
    return library;
}

}  // namespace ardo
