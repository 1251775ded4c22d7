#pragma once

#include <string>

#include "platform/SharedLibrary.h"

namespace ardo {

// The functions the program calls in a library it opens on first use (SharedLibrary): all
// of them or none. Functions is a struct of function pointers with
//     void FindIn(const SharedLibrary& library, std::string& missing);
// which fills them (SharedLibrary::Find) from the open library.
template <typename Functions>
class LibraryFunctions {
public:
    // Opens the library of that soname and finds the functions. purpose completes "the
    // library ..." in the messages ("клиента PostgreSQL"), package names what installs it.
    LibraryFunctions(const char* soname, const char* purpose, const char* package) {
        const SharedLibrary library(soname);
        const std::string named = std::string(soname) + " (пакет " + package + ")";
        if (!library.IsOpen()) {
            m_error = std::string("Не удалось загрузить библиотеку ") + purpose + ' ' + named +
                      ": " + library.Error();
            return;
        }
        std::string missing;
        m_functions.FindIn(library, missing);
        if (missing.empty()) {
            m_loaded = true;
            return;
        }
        m_functions = Functions();
        m_error = std::string("Библиотека ") + purpose + ' ' + named +
                  " не подходит: в ней нет функции " + missing + ".";
    }
    LibraryFunctions(const LibraryFunctions&) = delete;
    LibraryFunctions& operator=(const LibraryFunctions&) = delete;

    // Whether every function was found; if not, none is usable and Error() says why, in
    // Russian.
    bool Loaded() const { return m_loaded; }
    const std::string& Error() const { return m_error; }

    // The functions; only while Loaded().
    const Functions* operator->() const { return &m_functions; }

private:
    Functions m_functions;
    bool m_loaded = false;
    std::string m_error;
};

}  // namespace ardo
