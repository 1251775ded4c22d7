#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace ardo {

SharedLibrary::SharedLibrary(const char* soname) {
    // Its symbols stay its own (RTLD_LOCAL), and all of them are bound now, so that a
    // library that does not fit fails here and not halfway through its work.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* reason = dlerror();
        m_error = reason != nullptr ? reason : soname;
    }
}

void* SharedLibrary::Symbol(const char* name) const {
    return m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}

}  // namespace ardo
