/*
 * Feeds hand-written mountinfo text to ParseMountInfo and checks the mount points that come back.
 * One test covers which mounts are kept, in table order, and the kind given to each; the other
 * covers two mounts on the same path. The rows are built by a helper, so nothing is read from the
 * machine's own mount table.
 */
#include "MountTable.h"

#include <gtest/gtest.h>

namespace {

// Only the mount point, file system type and source vary. The ids, device number and options are
// the same in every row, so rows can't be told apart by them. The type and source stand after the
// " - " separator.
std::string Line(const char* mountPoint, const char* type, const char* source)
{
    return std::string("36 35 98:0 / ") + mountPoint + " rw,noatime master:1 - " + type + " " + source + " rw\n";
}

}  // namespace

TEST(ParseMountInfo, KeepsThePlacesOfUserFoldersWithTheirKind)
{
    // The rows for /proc, the cgroup tree, /run, /dev/shm and /boot/efi have no counterpart in the
    // expected list, nor has the last row, which is no mountinfo line. In the USB row the text
    // holds a backslash and 040, the octal escape for a space, so the path must come back as "USB
    // STICK".
    const std::string table = Line("/", "ext4", "/dev/sda1") + Line("/proc", "proc", "proc")
                              + Line("/sys/fs/cgroup", "cgroup2", "cgroup2") + Line("/run", "tmpfs", "tmpfs")
                              + Line("/dev/shm", "tmpfs", "tmpfs") + Line("/boot/efi", "vfat", "/dev/sda2")
                              + Line("/home", "ext4", "/dev/sda3")
                              + Line("/media/op/USB\\040STICK", "vfat", "/dev/sdb1")
                              + Line("/run/media/op/CAMERA", "exfat", "/dev/sdc1")
                              + Line("/mnt/archive", "nfs4", "server:/export/archive")
                              + Line("/srv/share", "cifs", "//nas/share")
                              + Line("/media/cdrom", "iso9660", "/dev/sr0") + Line("/mnt/scratch", "tmpfs", "tmpfs")
                              + "garbage line\n";
    struct Expected {
        const char* path;
        MountPoint::Kind kind;
    };
    const Expected expected[] = {
        {"/", MountPoint::Kind::Fixed},
        {"/home", MountPoint::Kind::Fixed},
        {"/media/op/USB STICK", MountPoint::Kind::Removable},
        {"/run/media/op/CAMERA", MountPoint::Kind::Removable},
        {"/mnt/archive", MountPoint::Kind::Remote},
        {"/srv/share", MountPoint::Kind::Remote},
        {"/media/cdrom", MountPoint::Kind::Optical},
        {"/mnt/scratch", MountPoint::Kind::Ram},
    };
    const auto mounts = ParseMountInfo(table);
    // A fatal check, because the loop below indexes both lists by the same i.
    ASSERT_EQ(mounts.size(), std::size(expected));
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        EXPECT_EQ(mounts[i].path, expected[i].path);
        EXPECT_EQ(mounts[i].kind, expected[i].kind) << mounts[i].path;
    }
    EXPECT_EQ(mounts[4].source, "server:/export/archive");
}

TEST(ParseMountInfo, ALaterMountOverTheSamePointHidesTheEarlier)
{
    const auto mounts = ParseMountInfo(Line("/mnt/data", "ext4", "/dev/sdb1") + Line("/mnt/data", "nfs", "srv:/d"));
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].kind, MountPoint::Kind::Remote);
}
