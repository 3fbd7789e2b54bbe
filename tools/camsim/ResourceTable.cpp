/*
 * Turns resource values written as text into wire bytes and keeps them by path. The built-in rows
 * and the lines of a file both go through ParseEntry, which checks the text against its type and
 * encodes it, so the table holds only type codes and bytes. Get and Set copy or move whole entries
 * under the lock; no caller keeps a reference into the map that another connection's Set could
 * change.
 */
#include "ResourceTable.h"

#include "ResourceCodec.h"

#include <QString>

#include <fstream>
#include <sstream>

namespace {

// Base 0 lets the prefix choose the base: "0x1F" is 31 and "010" is 8. Text left over after the
// number, as in "12abc", is refused by comparing `used` with the size; empty or far too large text
// makes stoll throw, which also ends as no value.
std::optional<long long> IntegerOf(const std::string& text, long long low, long long high)
{
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used, 0);
        if (used != text.size() || value < low || value > high)
            return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

// The whole text must be a number: "1.5x" stops after 3 of 4 characters and gives none, as does
// empty text, for which stod throws.
std::optional<double> RealOf(const std::string& text)
{
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        return used == text.size() ? std::optional(value) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

ResourceTable::Entry Encoded(ResourceValue* raw)
{
    const ResourceValuePtr value(raw);
    // If the encoder yields nothing, the entry keeps its type with an empty value.
    return {value->type, EncodeResourceValue(*value).value_or(ResourceBytes{})};
}

// Ends each item with a NUL: "a|b" becomes a, 0, b, 0. An empty item in the middle is kept as a
// lone NUL, a single '|' at the end adds no item, and empty text gives an empty value.
ResourceTable::Entry ListOf(const std::string& items)
{
    ResourceTable::Entry entry{kResourceTypeList, {}};
    std::stringstream stream(items);
    for (std::string item; std::getline(stream, item, '|');) {
        entry.wireValue.insert(entry.wireValue.end(), item.begin(), item.end());
        entry.wireValue.push_back(0);
    }
    return entry;
}

}  // namespace

// A mutex cannot be moved, so the new table has its own and takes over the entries alone. The
// other table's lock is not taken, so move only from a table no other thread is using.
ResourceTable::ResourceTable(ResourceTable&& other) noexcept : entries_(std::move(other.entries_)) {}

ResourceTable& ResourceTable::operator=(ResourceTable&& other) noexcept
{
    // Locks both mutexes together with deadlock avoidance, so two threads assigning a pair of
    // tables in opposite directions cannot block each other.
    std::scoped_lock lock(mutex_, other.mutex_);
    entries_ = std::move(other.entries_);
    return *this;
}

std::optional<ResourceTable::Entry> ResourceTable::ParseEntry(const std::string& type, const std::string& value)
{
    if (type == "byte") {
        // Accepts both signed and unsigned spellings of a byte. The cast folds them together: 255
        // and -1 give the same byte, and 200 becomes -56.
        const auto integer = IntegerOf(value, -128, 255);
        return integer ? std::optional(Encoded(MakeByteValue(static_cast<std::int8_t>(*integer)))) : std::nullopt;
    }
    if (type == "int") {
        // The range is checked on the wider type first, so the cast below cannot change the
        // number.
        const auto integer = IntegerOf(value, INT32_MIN, INT32_MAX);
        return integer ? std::optional(Encoded(MakeIntValue(static_cast<std::int32_t>(*integer)))) : std::nullopt;
    }
    if (type == "real") {
        const auto real = RealOf(value);
        return real ? std::optional(Encoded(MakeDoubleValue(*real))) : std::nullopt;
    }
    if (type == "text")
        return Encoded(MakeStringValue(value));
    if (type == "wide") {
        // The view below points into this string, so it must stay a named local that outlives the
        // call. Its size counts UTF-16 units, not bytes of the input.
        const QString wide = QString::fromStdString(value);
        return Encoded(MakeWideStringValue(std::u16string_view(reinterpret_cast<const char16_t*>(wide.utf16()),
                                                               static_cast<std::size_t>(wide.size()))));
    }
    if (type == "list")
        return ListOf(value);
    // A misspelled or missing type name ends here, and LoadFile reports it like a bad value.
    return std::nullopt;
}

ResourceTable ResourceTable::Defaults()
{
    const struct {
        const char* path;
        const char* type;
        const char* value;
    } rows[] = {
        {".version.product.name", "text", "VEXO IR Camera 640"},
        {".version.product.serial", "text", "SIM0000001"},
        {".system.rtp.frequency", "int", "30"},
        {".image.sysimg.measureFuncs.mbox.1.active", "int", "1"},
        {".image.sysimg.measureFuncs.mbox.1.x", "int", "120"},
        {".image.sysimg.measureFuncs.mbox.1.y", "int", "90"},
        {".image.sysimg.measureFuncs.mbox.1.width", "int", "80"},
        {".image.sysimg.measureFuncs.mbox.1.height", "int", "60"},
        {".image.sysimg.textComments.description", "text", "Simulated camera"},
        // Comments are numbered from 0, as the player reads them.
        {".image.sysimg.textComments.curr.0.label", "text", "Site"},
        {".image.sysimg.textComments.curr.0.value", "text", "Hall 3"},
        {".image.sysimg.textComments.curr.1.label", "text", "Operator"},
        {".image.sysimg.textComments.curr.1.value", "text", ""},
        {".image.contadj.adjMode", "text", "auto"},
        {".image.adj.auto.cont", "byte", "1"},
        {".tlut.active", "byte", "0"},
        {".tlut.format", "int", "0"},
        {".system.focus.speed", "int", "0"},
        {".image.focus.motor", "int", "0"},
    };
    ResourceTable table;
    // The result is dereferenced unchecked, so each row's value must fit its type; check this when
    // adding a row. No lock is needed while the table is still local.
    for (const auto& row : rows)
        table.entries_[row.path] = *ParseEntry(row.type, row.value);
    return table;
}

std::optional<ResourceTable> ResourceTable::LoadFile(const std::string& fileName, std::string& error)
{
    std::ifstream file(fileName);
    if (!file) {
        error = "cannot read " + fileName;
        return std::nullopt;
    }
    ResourceTable table;
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        // Counted before blank lines and comments are skipped, so the number in the error matches
        // the line in the file.
        ++lineNumber;
        std::istringstream fields(line);
        std::string path, type, value;
        // Reading the path skips leading blanks, so an indented '#' line also counts as a comment,
        // and a line of blanks yields no path.
        if (!(fields >> path) || path[0] == '#')
            continue;
        fields >> type;
        // Takes the rest of the line, so a value may contain spaces: "Hall 3" stays whole. With
        // nothing after the type the value stays empty, which suits text but not a number.
        std::getline(fields >> std::ws, value);
        const auto entry = ParseEntry(type, value);
        if (!entry) {
            error = fileName + ":" + std::to_string(lineNumber) + ": bad value for type \"" + type + "\"";
            // One bad line rejects the whole file; the entries read so far are dropped with the
            // local table.
            return std::nullopt;
        }
        // When a path occurs twice, the later line wins.
        table.entries_[path] = *entry;
    }
    return table;
}

std::optional<ResourceTable::Entry> ResourceTable::Get(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(path);
    if (found == entries_.end())
        return std::nullopt;
    return found->second;
}

void ResourceTable::Set(const std::string& path, Entry entry)
{
    std::lock_guard lock(mutex_);
    entries_[path] = std::move(entry);
}
