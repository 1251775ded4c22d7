#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ardo {

// ardo-tool title FILE: prints the test's title.
int RunTitleCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);
// ardo-tool convert SOURCE RESULT: writes the loaded markup of any readable test.
int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);
// ardo-tool encrypt [--password-stdin] SOURCE RESULT
int RunEncryptCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);
// ardo-tool decrypt [--password-stdin] SOURCE RESULT
int RunDecryptCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);

}  // namespace ardo
