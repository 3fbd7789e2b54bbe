#pragma once

#include <string>
#include <string_view>
#include <vector>

// One mounted file system a desktop user would pick a folder from.
struct MountPoint {
    enum class Kind { Fixed, Removable, Remote, Optical, Ram };
    std::string path;      // the mount point, escapes of the table resolved
    std::string type;      // the file system type ("ext4", "nfs4", "fuse.sshfs", ...)
    std::string source;    // what is mounted ("/dev/sdb1", "server:/export", ...)
    Kind kind = Kind::Fixed;
};

// The mounts of a /proc/self/mountinfo text that hold user folders: the root, removable media
// (under /media, /run/media), file systems under /mnt and /home, network file systems and
// optical media wherever they are mounted. Kernel, container and system mounts (proc, sysfs,
// cgroups, /run, /dev, /boot, snaps ...) are left out. In table order, each mount point once.
//
// Threading: any thread; pure.
std::vector<MountPoint> ParseMountInfo(std::string_view mountInfo);

// Reads /proc/self/mountinfo. A read of that file never waits for a mount to answer.
std::vector<MountPoint> ReadMountTable();
