#include "platform/UnixGroup.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace ardo {

namespace {

// The group's id by its name; false when the system knows no such group.
bool GroupId(const std::string& name, gid_t& id) {
    std::vector<char> buffer(4096);
    for (;;) {
        group entry{};
        group* found = nullptr;
        const int error = ::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 24)) {
            buffer.resize(buffer.size() * 2);  // a group of many members
            continue;
        }
        if (error != 0 || found == nullptr) return false;
        id = found->gr_gid;
        return true;
    }
}

}  // namespace

GroupMembership ProcessMembership(const std::string& group) {
    gid_t id = 0;
    if (group.empty() || !GroupId(group, id)) return GroupMembership::NoSuchGroup;
    if (::getegid() == id) return GroupMembership::Member;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    const int got = groups.empty() ? 0 : ::getgroups(count, groups.data());
    groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return std::find(groups.begin(), groups.end(), id) != groups.end() ? GroupMembership::Member
                                                                       : GroupMembership::NotMember;
}

}  // namespace ardo
