/*
 * Checks that an empty folder means the executable's, and that a set path is normalised; the
 * default is restored afterwards.
 */
#include <core/appfolder.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

TEST(ProgramFolder, DefaultsToTheExecutableFolderAndCanBePointedElsewhere)
{
    SetProgramFolder(QString());
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
    SetProgramFolder(QStringLiteral("/tmp/x/../y"));
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/tmp/y"));
    SetProgramFolder(QString());
}
