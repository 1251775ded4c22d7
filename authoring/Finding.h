#pragma once

#include <string>
#include <vector>

namespace ardo {

// One thing the checker found in a test: where it is and what it does to the test, as a
// plain Russian sentence (UTF-8) that also says how to mend it.
struct Finding {
    enum class Severity { Note, Warning, Error };

    Severity severity = Severity::Error;
    std::string file;  // the test file, or the result template the finding is in
    int line = 1;      // from 1
    int column = 1;    // from 1, in characters as the teacher's editor counts them
    std::string code;  // a stable name of the kind of finding, for tools ("no-title")
    std::string message;
};

using Findings = std::vector<Finding>;

}  // namespace ardo
