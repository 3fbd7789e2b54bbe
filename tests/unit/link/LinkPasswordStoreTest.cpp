/*
 * Checks the link password store's file fallback in a temporary folder: what is written reads
 * back, only the owner may open the file, and overlong content is refused.
 */
#include "LinkPasswordStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(LinkPasswordStore, WithoutASecretServiceTheFileOnlyTheUserReadsKeepsIt)
{
    QTemporaryDir config;
    const LinkPasswordStore store(config.path().toStdString(), false);
    // Nothing stored gives no value, which callers can tell from a stored empty password.
    EXPECT_FALSE(store.Read().has_value());

    ASSERT_TRUE(store.Write("n3w pass"));
    EXPECT_EQ(store.Read(), std::optional<std::string>("n3w pass"));
    struct stat info {};
    ASSERT_EQ(stat(store.PasswordFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(store.Write(""));  // an empty password is a password
    EXPECT_EQ(store.Read(), std::optional<std::string>(""));
}

TEST(LinkPasswordStore, AFileLongerThanAPasswordIsNotTaken)
{
    QTemporaryDir config;
    const LinkPasswordStore store(config.path().toStdString(), false);
    ASSERT_TRUE(store.Write(std::string(255, 'p')));
    EXPECT_EQ(store.Read()->size(), 255u);
    QFile file(QString::fromStdString(store.PasswordFilePath()));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Appended past the store, this makes 256 bytes, one over the limit; Read gives nothing rather
    // than a shortened password.
    file.write("q");
    file.close();
    EXPECT_FALSE(store.Read().has_value());
}
