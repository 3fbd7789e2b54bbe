/*
 * Reduces the kernel's mount table to the places a user would look for files. ReadMountTable
 * fetches the text, ParseMountInfo splits each line into fields, and Classify sets the kind or
 * rejects the mount. File system types are compared as whole strings, so a type absent from the
 * lists is judged by its path alone.
 */
#include "MountTable.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr std::array kRemoteTypes = {std::string_view("nfs"),        std::string_view("nfs4"),
                                     std::string_view("cifs"),       std::string_view("smb3"),
                                     std::string_view("smbfs"),      std::string_view("fuse.sshfs"),
                                     std::string_view("sshfs"),      std::string_view("9p"),
                                     std::string_view("afs"),        std::string_view("ceph"),
                                     std::string_view("glusterfs"),  std::string_view("fuse.rclone"),
                                     std::string_view("davfs"),      std::string_view("fuse.davfs2")};
constexpr std::array kOpticalTypes = {std::string_view("iso9660"), std::string_view("udf")};
constexpr std::array kRamTypes = {std::string_view("tmpfs"), std::string_view("ramfs")};

template <std::size_t N>
bool OneOf(std::string_view value, const std::array<std::string_view, N>& list)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool Under(std::string_view path, std::string_view folder)
{
    // The size test comes first and keeps the index in range. The slash test makes "/media/usb"
    // count as under "/media" but not "/mediafiles"; the folder itself doesn't count either.
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

// Mount points in the table write space, tab, newline and backslash as octal escapes.
std::string Unescape(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                // For "\040" this gives 0 * 64 + 4 * 8 + 0 = 32, a space. The index then skips the
                // three digits, while a backslash without three octal digits is copied as it
                // stands.
                out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

bool Classify(MountPoint& mount)
{
    const std::string_view path = mount.path;
    // Type is tested before path, so a network or optical mount is listed wherever it sits, and a
    // network mount at "/" is Remote, not Fixed.
    if (OneOf(mount.type, kRemoteTypes)) {
        mount.kind = MountPoint::Kind::Remote;
        return true;
    }
    if (OneOf(mount.type, kOpticalTypes)) {
        mount.kind = MountPoint::Kind::Optical;
        return true;
    }
    if (path == "/") {
        mount.kind = MountPoint::Kind::Fixed;
        return true;
    }
    const bool removable = Under(path, "/media") || Under(path, "/run/media");
    const bool userPlace = removable || Under(path, "/mnt") || path == "/home" || Under(path, "/home")
                           || path == "/srv" || path == "/data" || Under(path, "/data");
    if (!userPlace)
        return false;
    // Reached only for user places: a tmpfs on /mnt/scratch is Ram, one on /run was already
    // rejected.
    if (OneOf(mount.type, kRamTypes))
        mount.kind = MountPoint::Kind::Ram;
    else
        mount.kind = removable ? MountPoint::Kind::Removable : MountPoint::Kind::Fixed;
    return true;
}

}  // namespace

std::vector<MountPoint> ParseMountInfo(std::string_view mountInfo)
{
    std::vector<MountPoint> mounts;
    std::istringstream lines{std::string(mountInfo)};
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        std::istringstream fields(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
        // The number of optional fields varies, so type and source are found from the separator.
        // In "36 35 98:0 / /mnt/usb rw shared:1 - ext4 /dev/sdb1 rw" word 4 is the path, and ext4
        // and /dev/sdb1 follow the dash.
        const auto separator = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || separator == words.end() || std::distance(separator, words.end()) < 3)
            continue;
        MountPoint mount;
        // Unescaped only after the split, as a decoded space would break the path into two words.
        mount.path = Unescape(words[4]);
        mount.type = *(separator + 1);
        mount.source = Unescape(*(separator + 2));
        if (!Classify(mount))
            continue;
        // A later mount over the same point hides the earlier one.
        const auto same = std::find_if(mounts.begin(), mounts.end(), [&](const MountPoint& m) { return m.path == mount.path; });
        // Replacing in place keeps the position of the earlier entry and one entry per path.
        if (same != mounts.end())
            *same = mount;
        else
            mounts.push_back(mount);
    }
    return mounts;
}

std::vector<MountPoint> ReadMountTable()
{
    // If the file cannot be opened the text is empty, and so is the list. The table is that of
    // this process's own mount namespace.
    std::ifstream file("/proc/self/mountinfo");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParseMountInfo(text);
}
