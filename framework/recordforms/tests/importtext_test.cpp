/*
 * Checks which remote names are accepted for a fetched file, and how imported bytes become text
 * and lines.
 */
#include <framework/recordforms/ImportText.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ImportFiles, RemoteNamesAreRefusedUnlessPlain)
{
    const QTemporaryDir dir;
    const QString folder = dir.path();
    EXPECT_TRUE(FetchedFileName(folder, QStringLiteral("../x")).isEmpty());
    EXPECT_TRUE(FetchedFileName(folder, QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(FetchedFileName(folder, QStringLiteral("a\\b")).isEmpty());
    EXPECT_TRUE(FetchedFileName(folder, QString()).isEmpty());
    // An accepted name is placed in the folder with $$$ in front.
    EXPECT_EQ(FetchedFileName(folder, QStringLiteral("orders.txt")), folder + QStringLiteral("/$$$orders.txt"));
}

TEST(ImportFiles, TextIsUtf8OrTheGreekPage)
{
    // The byte C1 never occurs in valid UTF-8, so these bytes are read as the Greek page.
    EXPECT_EQ(DecodeImportText(QByteArray("\xc1\xe2\xe3")), QStringLiteral("Αβγ"));
    EXPECT_EQ(DecodeImportText(QStringLiteral("Αβγ").toUtf8()), QStringLiteral("Αβγ"));
    // The final line break adds no empty fourth line.
    EXPECT_EQ(SplitImportLines(QStringLiteral("a\r\nb\nc\r\n")), QStringList({ "a", "b", "c" }));
}

} // namespace
