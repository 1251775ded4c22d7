#include "platform/UnixGroup.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ardo {
namespace {

std::vector<gid_t> ProcessGroups() {
    std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
    groups.resize(
        static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
    groups.push_back(::getegid());
    return groups;
}

// A group of the system that this process is not in, or "" when there is none.
std::string ForeignGroup() {
    const std::vector<gid_t> own = ProcessGroups();
    std::string found;
    ::setgrent();
    while (const group* entry = ::getgrent()) {
        if (std::find(own.begin(), own.end(), entry->gr_gid) == own.end()) {
            found = entry->gr_name;
            break;
        }
    }
    ::endgrent();
    return found;
}

TEST(UnixGroupTest, TheProcessOwnGroupIsItsAndAForeignOneIsNot) {
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(ProcessMembership(own->gr_name), GroupMembership::Member);

    const std::string foreign = ForeignGroup();
    if (foreign.empty()) GTEST_SKIP() << "every group of the system is this process's";
    EXPECT_EQ(ProcessMembership(foreign), GroupMembership::NotMember) << foreign;
}

TEST(UnixGroupTest, AGroupTheSystemDoesNotKnowIsNamedSo) {
    EXPECT_EQ(ProcessMembership("ardo-no-such-group-7f3a"), GroupMembership::NoSuchGroup);
    EXPECT_EQ(ProcessMembership(""), GroupMembership::NoSuchGroup);
}

}  // namespace
}  // namespace ardo
