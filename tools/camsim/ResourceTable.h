#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The simulated camera's resources: path -> type code and the value as it travels on the wire.
// Shared by all connections, so every access takes the table's lock.
class ResourceTable {
public:
    struct Entry {
        std::uint8_t type = 0;
        std::vector<std::uint8_t> wireValue;
    };

    // Product name and serial, stream rate, measurement box, text comments and the few
    // control resources the player writes.
    static ResourceTable Defaults();
    // Reads "PATH TYPE VALUE" lines (see the program's help). On failure `error` names the line.
    static std::optional<ResourceTable> LoadFile(const std::string& fileName, std::string& error);
    // Parses one value given as text; none when it does not fit the type.
    static std::optional<Entry> ParseEntry(const std::string& type, const std::string& value);

    ResourceTable() = default;
    ResourceTable(ResourceTable&& other) noexcept;
    ResourceTable& operator=(ResourceTable&& other) noexcept;

    std::optional<Entry> Get(const std::string& path) const;
    void Set(const std::string& path, Entry entry);

private:
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};
