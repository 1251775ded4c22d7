#include <gtest/gtest.h>

#include <string>

#include "platform/FileTypeRegistration.h"
#include "tests/support/TestFiles.h"

namespace ardo {
namespace {

std::string ReadPackagingFile(const std::string& name) {
    return testing::ReadBytes(std::string(ARDO_FIXTURES) + "/../../packaging/" + name);
}

// The package declares the test file type for every user; "/R" declares it for one. Both
// must say the same, or a user who registers would see the files change their name or icon.
TEST(PackagedFileTypeTest, ThePackageDeclaresTheTypeAsRegistrationDoes) {
    EXPECT_EQ(ReadPackagingFile("ardo-mime.xml"), FileTypeRegistration::MimePackage());
    const std::string entry = ReadPackagingFile("ru.ardo.Ardo.desktop");
    EXPECT_NE(entry.find(std::string("\nMimeType=") + FileTypeRegistration::kMimeType + ";\n"),
              std::string::npos)
        << entry;
    // The file manager offers the editor beside the program.
    EXPECT_NE(entry.find("\n[Desktop Action edit]\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nActions=edit;\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nExec=ardo --edit %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nName[ru]=Изменить в Ardo\n"), std::string::npos) << entry;
}

}  // namespace
}  // namespace ardo
