#include <framework/recordforms/ImportText.h>

#include <gtest/gtest.h>

namespace {

TEST(ImportFiles, RemoteNamesAreRefusedUnlessPlain)
{
    EXPECT_TRUE(FetchedFileName(QStringLiteral("/tmp/f"), QStringLiteral("../x")).isEmpty());
    EXPECT_TRUE(FetchedFileName(QStringLiteral("/tmp/f"), QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(FetchedFileName(QStringLiteral("/tmp/f"), QStringLiteral("a\\b")).isEmpty());
    EXPECT_TRUE(FetchedFileName(QStringLiteral("/tmp/f"), QString()).isEmpty());
    EXPECT_EQ(FetchedFileName(QStringLiteral("/tmp/f"), QStringLiteral("orders.txt")),
        QStringLiteral("/tmp/f/$$$orders.txt"));
}

TEST(ImportFiles, TextIsUtf8OrTheGreekPage)
{
    EXPECT_EQ(DecodeImportText(QByteArray("\xc1\xe2\xe3")), QStringLiteral("Αβγ"));
    EXPECT_EQ(DecodeImportText(QStringLiteral("Αβγ").toUtf8()), QStringLiteral("Αβγ"));
    EXPECT_EQ(SplitImportLines(QStringLiteral("a\r\nb\nc\r\n")), QStringList({ "a", "b", "c" }));
}

} // namespace
