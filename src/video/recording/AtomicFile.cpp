/*
 * Writes through QSaveFile, which replaces path only in commit; a return before that drops the
 * temporary file and leaves the old one in place.
 */
#include "AtomicFile.h"

#include <QSaveFile>

std::string WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        // Copied before cancelWriting, which sets an error text of its own and would hide the real
        // reason.
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString().toStdString();
    return {};
}
