/*
 * Checks how journal files are named, sorted into folders and written to storage. The naming tests
 * call pure functions. The storage tests first point the global JournalStorage() at a temporary
 * folder, build a path from it with BuildJournalPath, write through ReplaceJournalFile or
 * UpdateStoredJournalFile, and then look at the disk itself: contents, inode number and permission
 * bits.
 */
#include "devices/holders/JournalFiles.h"

#include <testsupport/filemode.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The inode number tells a file left alone from one replaced by a new file with the same contents.
// It is 0 when the file cannot be examined.
ino_t FileId(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The marker text keeps an absent file apart from an empty one, which gives an empty array.
QByteArray ReadJournalFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(JournalFileNames, NamesCarryFiscalNumberZNumberAndDate)
{
    // One minute before midnight still belongs to the 14th, so the names must carry 240314.
    const QDateTime march14(QDate(2024, 3, 14), QTime(23, 59));
    EXPECT_EQ(JournalFileNameA(QStringLiteral("ABC12345678"), 7, march14), QStringLiteral("ABC123456780007240314_a.txt"));
    EXPECT_EQ(JournalFileNameB(QStringLiteral("ABC12345678"), 7, march14), QStringLiteral("ABC123456780007240314_b.txt"));
    // Four digits are the least width of the Z number, not the most: 7 becomes 0007, while 12345
    // keeps its five digits. The short fiscal number AB1 is not padded.
    EXPECT_EQ(JournalFileNameA(QStringLiteral("AB1"), 12345, march14), QStringLiteral("AB112345240314_a.txt"));
}

struct NameCase
{
    const char16_t *name;
    bool journal;
    const char16_t *subFolder;
};

class JournalNameTable : public ::testing::TestWithParam<NameCase>
{
};

// The two functions are checked separately because they may disagree: a name that is refused as a
// journal can still yield a sub folder, as the row ending in 031X_a.txt does.
TEST_P(JournalNameTable, RecognisesNamesAndTheirSubFolder)
{
    const NameCase &c = GetParam();
    const QString name = QString::fromUtf16(c.name);
    EXPECT_EQ(IsJournalFileName(name), c.journal) << name.toStdString();
    EXPECT_EQ(JournalSubFolder(name), QString::fromUtf16(c.subFolder)) << name.toStdString();
}

// ABC12345678, 0007, 240314 and _a make up the first name and give ABC12345678/0007/. Latin
// letters come back in upper case, and a '?' passes in a digit's place where an X does not. In the
// long form the letter after '_' matters: the _s and _c rows give 0007, while _e and _a give 0314,
// the four digits just before the last four.
INSTANTIATE_TEST_SUITE_P(
    Table, JournalNameTable,
    ::testing::Values(NameCase{u"ABC123456780007240314_a.txt", true, u"ABC12345678/0007/"},
                      NameCase{u"abc123456780007240314_b.TXT", true, u"ABC12345678/0007/"},
                      NameCase{u"AB12345678000724031?_b.txt", true, u"AB12345678/0007/"},
                      NameCase{u"ΑΒΓ123456780007240314_a.txt", true, u"ΑΒΓ12345678/0007/"},
                      NameCase{u"ABC123456780007240314_c.txt", false, u""},
                      NameCase{u"ABC123456780007240314_a.txtx", false, u""},
                      NameCase{u"AB1123456780007240314_a.txt", false, u"AB112345678/0007/"},
                      NameCase{u"ABC1234567800072403?4_a.txt", true, u"ABC12345678/0007/"},
                      NameCase{u"ABC12345678000724031X_a.txt", false, u"ABC12345678/0007/"},
                      // The long form: four more characters before the '_'.
                      NameCase{u"ABC1234567800072403140012_e.txt", true, u"ABC12345678/0314/"},
                      NameCase{u"ABC1234567800072403140012_s.txt", true, u"ABC12345678/0007/"},
                      NameCase{u"AB1234567800072403140012_c.txt", true, u"AB12345678/0007/"},
                      NameCase{u"AB1234567800072403140012_a.txt", true, u"AB12345678/0314/"}));

class JournalStorageTest : public ::testing::Test
{
protected:
    // Declared before the temporary folder, so it is destroyed after that folder has been removed.
    const TScopedHook<TJournalStorage> m_storage{JournalStorage()};
    QTemporaryDir dir;
};

TEST_F(JournalStorageTest, JournalNameLandsInFiscalNumberAndZNumberFolders)
{
    JournalStorage() = TJournalStorage{dir.path(), QString(), true};
    const QString name = QStringLiteral("ABC123456780007240314_a.txt");
    EXPECT_EQ(BuildJournalPath(1, name), dir.path() + QStringLiteral("/ABC12345678/0007/"));
    // Place 2 has the empty folder of the settings above, and its path is empty rather than a bare
    // sub folder.
    EXPECT_EQ(BuildJournalPath(2, name), QString());
    // A name with no sub folder goes straight into the storage folder. The path still ends in a
    // slash, so a file name can be appended to it directly.
    EXPECT_EQ(BuildJournalPath(1, QStringLiteral("notes.txt")), dir.path() + u'/');

    // Neither folder level exists yet, so the write has to create both. The bytes must come back
    // unchanged, line ends included.
    ASSERT_EQ(ReplaceJournalFile(BuildJournalPath(1, name) + name, QByteArray("ΓΡΑΜΜΗ\r\n")), 0);
    EXPECT_EQ(ReadJournalFile(dir.path() + QStringLiteral("/ABC12345678/0007/ABC123456780007240314_a.txt")),
              QByteArray("ΓΡΑΜΜΗ\r\n"));
    // Nothing but the file itself is left in the folder: the temporary file was renamed.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/ABC12345678/0007")).entryList(QDir::Files | QDir::Hidden),
              QStringList{name});

    JournalStorage().UseSubFolders = false;
    EXPECT_EQ(BuildJournalPath(1, name), dir.path() + u'/');
}

TEST_F(JournalStorageTest, JournalFilesAndTheFoldersMadeForThemAreTheUsersOnly)
{
    // With this mask a plain create would give at most 0644 for files and 0755 for folders, so the
    // 0600 and 0700 below cannot come from the process settings.
    const mode_t previousMask = ::umask(022);
    JournalStorage() = TJournalStorage{dir.path(), QString(), true};
    const QString name = QStringLiteral("ABC123456780007240314_a.txt");
    const QString path = BuildJournalPath(1, name) + name;
    ASSERT_EQ(ReplaceJournalFile(path, "A\r\n"), 0);
    EXPECT_EQ(FileModeOf(path), 0600);
    EXPECT_EQ(FileModeOf(dir.path() + QStringLiteral("/ABC12345678")), 0700);
    EXPECT_EQ(FileModeOf(dir.path() + QStringLiteral("/ABC12345678/0007")), 0700);

    // A file an earlier version left readable by all is private once rewritten.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    // The text has to differ from the stored one, since an update with equal text leaves the file,
    // and with it the wide permissions, as it is.
    ASSERT_EQ(UpdateStoredJournalFile(1, name, name, "A\r\nB\r\n"), 0);
    EXPECT_EQ(FileModeOf(path), 0600);
    ::umask(previousMask);
}

TEST_F(JournalStorageTest, UpdateMovesOrRewritesOnlyWhatDiffers)
{
    JournalStorage() = TJournalStorage{dir.path(), QString(), true};
    const QString oldName = QStringLiteral("ABC123456780007240314_a.txt");
    const QString newName = QStringLiteral("ABC123456780008240315_a.txt");
    const QString oldPath = BuildJournalPath(1, oldName) + oldName;
    // The new name has Z number 0008, so the move also crosses from folder 0007 to 0008.
    const QString newPath = BuildJournalPath(1, newName) + newName;
    ASSERT_EQ(ReplaceJournalFile(oldPath, "A\r\n"), 0);

    // Same name, same text: the file is left as it is (a rewrite would be a new file).
    const ino_t before = FileId(oldPath);
    EXPECT_EQ(UpdateStoredJournalFile(1, oldName, oldName, "A\r\n"), 0);
    EXPECT_EQ(FileId(oldPath), before);
    // Same name, other text: rewritten whole.
    EXPECT_EQ(UpdateStoredJournalFile(1, oldName, oldName, "A\r\nB\r\n"), 0);
    EXPECT_EQ(ReadJournalFile(oldPath), QByteArray("A\r\nB\r\n"));
    // A different inode shows that a new file took the name, not that the old one was written over
    // in place.
    EXPECT_NE(FileId(oldPath), before);
    // Another name: written there, then the old file goes.
    EXPECT_EQ(UpdateStoredJournalFile(1, newName, oldName, "A\r\nB\r\nC\r\n"), 0);
    EXPECT_EQ(ReadJournalFile(newPath), QByteArray("A\r\nB\r\nC\r\n"));
    EXPECT_FALSE(QFile::exists(oldPath));
    // An old file that is not there is a failure, the new file is written all the same.
    EXPECT_NE(UpdateStoredJournalFile(1, oldName, newName.left(26) + u'x', "D"), 0);
    // The old name given was the 27-character new name with its last letter turned into x, which
    // no step ever created. The move above had removed oldPath, so the D in it can only come from
    // this failing call.
    EXPECT_EQ(ReadJournalFile(oldPath), QByteArray("D"));
}

TEST_F(JournalStorageTest, WriteThatCannotCreateItsFolderFails)
{
    JournalStorage() = TJournalStorage{dir.path(), QString(), true};
    const QString name = QStringLiteral("ABC123456780007240314_a.txt");
    // A file stands where the fiscal number's folder belongs.
    ASSERT_EQ(ReplaceJournalFile(dir.path() + QStringLiteral("/ABC12345678"), "FILE"), 0);
    // A plain file in the way stops the folder from being made for every user, root included,
    // which a test based on permissions could not promise.
    EXPECT_NE(ReplaceJournalFile(BuildJournalPath(1, name) + name, "TEXT"), 0);
    EXPECT_NE(UpdateStoredJournalFile(1, name, name, "TEXT"), 0);
    // The file in the way must survive both failed writes.
    EXPECT_EQ(ReadJournalFile(dir.path() + QStringLiteral("/ABC12345678")), QByteArray("FILE"));
}

} // namespace
