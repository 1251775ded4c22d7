#pragma once

#include <string>

namespace ardo {

// A system error number (errno) in the user's words, Russian: strerror speaks the
// language of the process's locale, which is English on most of the machines the
// program runs on, and half a message in English is no message to a teacher.
std::string ErrorText(int error);

}  // namespace ardo
