#include "catalogue/FileIdentitySet.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ardo {
namespace {

// Files as a catalogue meets them: inodes in runs close together on two devices, some met
// twice, and the file of zeros a reader that names no file gives.
std::vector<FileIdentity> FilesMet() {
    std::vector<FileIdentity> files;
    for (unsigned long long n = 0; n < 5000; ++n) {
        files.push_back({2049, 1000 + n});
        files.push_back({64769, 1000 + n * 64});
        if (n % 7 == 0) files.push_back({2049, 1000 + n / 2});
        if (n % 1000 == 0) files.push_back({});
    }
    return files;
}

// Grown from empty or made room for at once, the set says of each file what a std::set
// says: new the first time, held from then on; and a file never added is not held.
TEST(FileIdentitySetTest, HoldsEachFileOnceAsItGrows) {
    for (const bool reserved : {false, true}) {
        FileIdentitySet set;
        if (reserved) set.Reserve(FilesMet().size());
        std::set<FileIdentity> expected;
        for (const FileIdentity& file : FilesMet()) {
            EXPECT_EQ(set.Insert(file), expected.insert(file).second)
                << file.device << ":" << file.inode << (reserved ? " reserved" : "");
        }
        EXPECT_EQ(set.Size() + (set.Contains({}) ? 1 : 0), expected.size());
        for (const FileIdentity& file : expected) EXPECT_TRUE(set.Contains(file));
        for (const FileIdentity& other : {FileIdentity{2049, 999}, FileIdentity{2050, 1000},
                                          FileIdentity{0, 1000}, FileIdentity{64769, 1001}}) {
            EXPECT_FALSE(set.Contains(other)) << other.device << ":" << other.inode;
        }
    }
}

// A later scan's files join those listed before, into a set empty or not; the file of
// zeros is held only where it was added.
TEST(FileIdentitySetTest, MergeHoldsTheFilesOfBoth) {
    FileIdentitySet empty;
    FileIdentitySet first;
    first.Insert({1, 10});
    first.Insert({});
    empty.Merge(std::move(first));
    EXPECT_TRUE(empty.Contains({1, 10}));
    EXPECT_TRUE(empty.Contains({}));

    FileIdentitySet listed;
    for (unsigned long long n = 0; n < 300; ++n) listed.Insert({1, n + 1});
    FileIdentitySet added;
    for (unsigned long long n = 300; n < 900; ++n) added.Insert({1, n + 1});
    listed.Merge(std::move(added));
    EXPECT_EQ(listed.Size(), 900u);
    for (unsigned long long n = 0; n < 900; ++n) EXPECT_TRUE(listed.Contains({1, n + 1})) << n;
    EXPECT_FALSE(listed.Contains({1, 901}));
    EXPECT_FALSE(listed.Contains({}));
    EXPECT_FALSE(listed.Insert({1, 450}));
}

}  // namespace
}  // namespace ardo
