#pragma once

#include <string>

namespace ardo {

// A C library opened while the program runs, by its soname, for one that only some of the
// program's work needs: linked, it would be loaded (with every library it needs in turn) at
// each start. The soname alone names it, so the system's loader finds it where its package
// put it; no path from outside ever does.
//
// An open library stays open for the life of the process: what it keeps (its own state and
// that of the libraries under it) must not go while anything may still use it.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool IsOpen() const { return m_handle != nullptr; }
    // Why it did not open, in the system loader's words.
    const std::string& Error() const { return m_error; }

    // Sets function to the library's function of that name, or to null when it has none;
    // the first name not found is kept in missing.
    template <typename Function>
    void Find(const char* name, Function& function, std::string& missing) const {
        function = reinterpret_cast<Function>(Symbol(name));
        if (function == nullptr && missing.empty()) missing = name;
    }

private:
    void* Symbol(const char* name) const;

    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace ardo
