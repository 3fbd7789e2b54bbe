/*
 * Keeps the camera login password in the desktop's secret store or, failing that, in an owner-only
 * file, and ties it to the rest of the link settings. Reading and writing both try the secret
 * store first, and only when it is compiled in, wanted by the caller and a session bus is known;
 * any failure there falls through to the file. Saving the settings puts them in force in the
 * process first, then stores the password, and clears the old copy in the settings file last,
 * since that copy may be the only one kept.
 */
#include "LinkPasswordStore.h"

// Qt defines "signals" as a keyword, which glib uses as a name (Qt's headers may already be in,
// precompiled).
#ifdef VEXO_HAVE_LIBSECRET
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")
#endif

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>


Q_LOGGING_CATEGORY(lcPasswordStore, "vexo.link.password")

namespace {

constexpr std::size_t kMaxFileBytes = LinkSettings::kMaxPasswordLength;

#ifdef VEXO_HAVE_LIBSECRET
const SecretSchema* Schema()
{
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "org.vexo.IRCameraPlayer.LinkPassword";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

// Lookup and store must pass the same attribute value, or a stored password is not found again.
constexpr const char* kPurpose = "camera-login";

// Only where a session bus is known: without one, asking would start a bus of its own.
bool SecretServiceReachable()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus != nullptr && *bus != '\0';
}

std::optional<std::string> LookupSecret()
{
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "purpose", kPurpose, nullptr);
    if (error != nullptr) {
        qCDebug(lcPasswordStore) << "secret store not available:" << error->message;
        g_error_free(error);
        return std::nullopt;
    }
    // Null without an error means that no matching entry exists.
    if (secret == nullptr)
        return std::nullopt;
    // Copied first, because the library's buffer is wiped and freed next.
    std::string password(secret);
    secret_password_free(secret);
    return password;
}

bool StoreSecret(const std::string& password)
{
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT,
                                                       "VEXO IR Camera Player: camera login", password.c_str(),
                                                       nullptr, &error, "purpose", kPurpose, nullptr);
    if (error != nullptr) {
        qCDebug(lcPasswordStore) << "secret store refused the password:" << error->message;
        g_error_free(error);
        return false;
    }
    return stored != FALSE;
}
#endif

QSettings UserSettings()
{
    // QSettings cannot be copied; returned as a temporary, it is built directly in the caller's
    // variable.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VEXO Systems"),
                     QStringLiteral("VEXO IR Camera Player"));
}

}  // namespace

LinkPasswordStore::LinkPasswordStore(std::string configFolder, bool useSecretService)
    : configFolder_(std::move(configFolder)), useSecretService_(useSecretService)
{
    if (configFolder_.empty())
        configFolder_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

std::string LinkPasswordStore::PasswordFilePath() const
{
    return configFolder_ + "/VEXO Systems/link-password";
}

std::optional<std::string> LinkPasswordStore::Read() const
{
#ifdef VEXO_HAVE_LIBSECRET
    if (useSecretService_ && SecretServiceReachable())
        if (auto secret = LookupSecret())
            return secret;
#endif
    QFile file(QString::fromStdString(PasswordFilePath()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than allowed is requested, so a file of exactly the maximum length is told
    // from a longer one without reading all of it.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (static_cast<std::size_t>(bytes.size()) > kMaxFileBytes)
        return std::nullopt;  // not a password this program wrote
    // An empty file gives an empty password, which is not the same as none.
    return bytes.toStdString();
}

bool LinkPasswordStore::Write(const std::string& password) const
{
    const QString filePath = QString::fromStdString(PasswordFilePath());
#ifdef VEXO_HAVE_LIBSECRET
    if (useSecretService_ && SecretServiceReachable() && StoreSecret(password)) {
        QFile::remove(filePath);  // no copy left outside the secret store
        return true;
    }
#endif
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    // Created owner-only before a byte of the password is written, then put in place at once.
    const std::string temporary = PasswordFilePath() + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL refuses a name that already exists, so a leftover from an interrupted save has to be
    // unlinked first.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as failure. The data is flushed before the rename, so that a crash does
    // not leave the final name on an incomplete file.
    const bool written = ::write(fd, password.data(), password.size()) == static_cast<ssize_t>(password.size())
                         && ::fsync(fd) == 0;
    ::close(fd);
    // The rename replaces the old file in one step; on failure the previous password file stays as
    // it was.
    if (!written || ::rename(temporary.c_str(), PasswordFilePath().c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

LinkSettings LoadUserLinkSettings(const LinkPasswordStore& store)
{
    LinkSettings settings = LinkSettings::LoadUserSettings();
    // A stored password, even an empty one, overrides the one from the settings file.
    if (auto password = store.Read())
        settings.password = *password;
    return settings;
}

bool SaveUserLinkSettings(const LinkSettings& settings, const LinkPasswordStore& store)
{
    SetLinkSettings(settings);
    QSettings user = UserSettings();
    user.setValue(QStringLiteral("link/rtspport"), settings.rtspPort);
    // The old copy goes only after the new password is kept; otherwise a failed save would lose
    // both.
    const bool kept = store.Write(settings.password);
    if (kept)
        user.remove(QStringLiteral("link/password"));
    user.sync();
    return kept;
}
