#pragma once

#include <string>
#include <vector>

// The sub-folders of one folder, as the folder browser shows them.
struct FolderListing {
    enum class Status {
        Listed,      // names holds the sub-folders (possibly none)
        Unreadable,  // the folder exists but may not be read
        Missing,     // the folder is gone (an unplugged medium, a mount that went away)
        Failed,      // any other error of the file system (a broken network mount)
    };
    Status status = Status::Listed;
    std::vector<std::string> names;  // as found on disk, hidden folders included, sorted
};

// Lists the folders in path: entries "." and ".." left out; symbolic links to folders count as
// folders. Names are sorted without regard to letter case (ties in byte order).
//
// Threading: any thread. It may block as long as the file system does (a hung network mount
// blocks it indefinitely), so callers keep it off the user-interface thread.
FolderListing ListSubfolders(const std::string& path);
