#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ardo {

// ardo-tool title FILE: prints the test's title as written, in UTF-8.
int RunTitleCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);
// ardo-tool convert SOURCE RESULT: writes the loaded markup of a plain test or a version 1.0
// data file; an encoded test is refused (decrypt asks for its password).
int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);
// ardo-tool encrypt [--password-stdin] SOURCE RESULT
int RunEncryptCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);
// ardo-tool decrypt [--password-stdin] SOURCE RESULT
int RunDecryptCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);

}  // namespace ardo
