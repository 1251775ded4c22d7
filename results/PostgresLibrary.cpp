#include "results/PostgresLibrary.h"

#include <dlfcn.h>

namespace ardo {

namespace {

// One function of the library into its pointer; the first missing name is kept.
template <typename Function>
void Find(void* handle, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr && missing.empty()) missing = name;
}

std::string LoaderMessage() {
    const char* message = dlerror();
    return message != nullptr ? message : "причина не названа";
}

}  // namespace

const PostgresLibrary& PostgresLibrary::Shared() {
    static const PostgresLibrary library(kSoname);
    return library;
}

PostgresLibrary::PostgresLibrary(const char* soname) {
    // Its own symbols stay its own (RTLD_LOCAL), and all of them are bound now, so that a
    // library that does not fit fails here and not in the middle of a transaction.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        m_error = std::string("Не удалось загрузить библиотеку клиента PostgreSQL ") + soname +
                  " (пакет libpq5): " + LoaderMessage();
        return;
    }
    m_loaded = Resolve(handle, soname);
}

bool PostgresLibrary::Resolve(void* handle, const char* soname) {
    std::string missing;
    Functions& f = m_functions;
    // The name as written is the symbol looked up, so that the two cannot differ.
#define ARDO_FIND(name) Find(handle, #name, f.name, missing)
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
    if (missing.empty()) return true;
    m_functions = Functions();
    m_error = std::string("Библиотека ") + soname +
              " не подходит как клиент PostgreSQL: в ней нет функции " + missing + ".";
    return false;
}

}  // namespace ardo
