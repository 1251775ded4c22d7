#pragma once

#include <string>

namespace ardo {

// Whether this process belongs to a Unix group, by the groups the kernel gave it (its
// effective group and its supplementary groups), which are what every file access is
// judged by. A user added to the group sees it after the next login, as for files.
enum class GroupMembership { Member, NotMember, NoSuchGroup };

GroupMembership ProcessMembership(const std::string& group);

}  // namespace ardo
