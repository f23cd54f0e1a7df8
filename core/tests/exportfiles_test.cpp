// Export files reach their folder whole or not at all: whatever fails on the way
// (a folder that refuses the file, a disk that fills at byte N, a rename that
// fails), the target keeps what it held byte for byte and no hidden file stays; an
// append is made whole beside the target and laid over what the target holds when
// it takes its name; a file recorded with its run's marks is put in place by the
// next run, also when its writer was killed in between.

#include <core/data/DataMod.h>
#include <core/data/ExportJournal.h>
#include <core/db/fbquery.h>
#include <core/text/environment.h>
#include <core/text/exportfiles.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every name in the folder, hidden ones included.
QStringList Names(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class ExportFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    TScopedHook<TExportFileFaults> faults{ExportFileFaults()};
};

// Each way the disk or the folder can fail leaves the earlier file as it was,
// says why in words naming the file, and leaves no hidden file behind.
TEST_F(ExportFileTest, AFailureOnTheWayLeavesTheEarlierFileByteForByte)
{
    const struct
    {
        const char *name;
        TExportFile::Mode mode;
        TExportFileFaults fault;
        const char *words;
    } cases[] = {
        {"read-only folder", TExportFile::Replace, {EROFS, -1, 0, QString()}, "Αδύνατη η δημιουργία του αρχείου"},
        {"folder refuses the file", TExportFile::Append, {EACCES, -1, 0, QString()}, "Αδύνατη η δημιουργία του αρχείου"},
        {"disk full inside a record", TExportFile::Replace, {0, 140, 0, QString()}, "Αδύνατη η εγγραφή στο αρχείο"},
        {"disk full while the append copies the file", TExportFile::Append, {0, 10, 0, QString()}, "Αδύνατη η εγγραφή στο αρχείο"},
        {"disk full after the copy", TExportFile::Append, {0, 40, 0, QString()}, "Αδύνατη η εγγραφή στο αρχείο"},
        {"rename refused", TExportFile::Replace, {0, -1, EACCES, QString()}, "δεν μπήκε στη θέση του"},
    };
    const QByteArray earlier("earlier run's records, 35 bytes\r\n");
    const QByteArray record(230, 'R');
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("SALESDOC.ASC"));
        Put(target, earlier);
        ExportFileFaults() = c.fault;
        TExportFile file(target, c.mode);
        bool done = file.Open() && file.Write(record) && file.Write(record) && file.Publish();
        EXPECT_FALSE(done);
        EXPECT_TRUE(file.Error().contains(QString::fromUtf8(c.words))) << file.Error().toStdString();
        EXPECT_TRUE(file.Error().contains(QDir::toNativeSeparators(target))) << file.Error().toStdString();
        EXPECT_FALSE(file.Write(record)) << "a failed file takes no more bytes";
        file.Discard();
        EXPECT_EQ(Contents(target), earlier);
        EXPECT_EQ(Names(dir.path()), QStringList{QStringLiteral("SALESDOC.ASC")});
    }
    ExportFileFaults() = {};
    QString error;
    EXPECT_TRUE(WriteExportFile(path(QStringLiteral("SALESDOC.ASC")), record, error)) << error.toStdString();
    EXPECT_EQ(Contents(path(QStringLiteral("SALESDOC.ASC"))), record);
    EXPECT_FALSE(WriteExportFile(path(QStringLiteral("missing/SALESDOC.ASC")), record, error));
    EXPECT_TRUE(error.contains(QStringLiteral("No such file or directory"))) << error.toStdString();
}

// An append takes the target's bytes and adds its own; when the peer takes the
// file, or leaves a new one, before the append is put in place, the new records go
// after what the target holds then: none is lost, none sent twice.
TEST_F(ExportFileTest, AnAppendIsLaidOverTheTargetAsItStandsWhenPlaced)
{
    const struct
    {
        const char *name;
        const char *before;         // nullptr: no file
        const char *meanwhile;      // what the peer leaves; nullptr: it takes the file
        bool peerActs;
        const char *placed;
    } cases[] = {
        {"no file yet", nullptr, nullptr, false, "new\r\n"},
        {"file waiting", "old\r\n", nullptr, false, "old\r\nnew\r\n"},
        {"peer took the file", "old\r\n", nullptr, true, "new\r\n"},
        {"peer left a new file", "old\r\n", "other\r\n", true, "other\r\nnew\r\n"},
        {"peer wrote one where there was none", nullptr, "other\r\n", true, "other\r\nnew\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("RECEIPT.ASC"));
        QFile::remove(target);
        if (c.before)
            Put(target, c.before);
        TExportFile file(target, TExportFile::Append);
        ASSERT_TRUE(file.Open() && file.Write("new\r\n") && file.Finish());
        if (c.peerActs) {
            QFile::remove(target);
            if (c.meanwhile)
                Put(target, c.meanwhile);
        }
        ASSERT_TRUE(file.Publish()) << file.Error().toStdString();
        EXPECT_EQ(Contents(target), QByteArray(c.placed));
        EXPECT_EQ(Names(dir.path()), QStringList{QStringLiteral("RECEIPT.ASC")});
    }
}

// A finished file whose run ended before its rename (killed after the commit) is
// placed from its record, once, however often the record is played; while the run
// that wrote it lives and holds it, the record waits.
TEST_F(ExportFileTest, ARecordedFileIsPlacedOnceByTheNextRun)
{
    const QString target = path(QStringLiteral("PAYMENT.ASC"));
    Put(target, "old\r\n");
    QJsonObject record;
    {
        TExportFile file(target, TExportFile::Append);
        ASSERT_TRUE(file.Open() && file.Write("new\r\n") && file.Finish());
        record = file.Record();
        QString error;
        EXPECT_FALSE(TExportFile::PublishRecorded(record, error)) << "its run still holds it";
        EXPECT_TRUE(error.contains(QStringLiteral("άλλη εργασία"))) << error.toStdString();
        file.Release();
    }
    EXPECT_EQ(Contents(target), QByteArray("old\r\n")) << "nothing placed before the record is played";
    QString error;
    EXPECT_TRUE(TExportFile::PublishRecorded(record, error)) << error.toStdString();
    EXPECT_EQ(Contents(target), QByteArray("old\r\nnew\r\n"));
    EXPECT_TRUE(TExportFile::PublishRecorded(record, error)) << "a second play finds it placed";
    EXPECT_EQ(Contents(target), QByteArray("old\r\nnew\r\n"));

    // A record naming another file than a hidden one of its own target is refused.
    QJsonObject forged = record;
    forged.insert(QStringLiteral("staged"), path(QStringLiteral("elsewhere")));
    Put(path(QStringLiteral("elsewhere")), "x");
    EXPECT_FALSE(TExportFile::PublishRecorded(forged, error));
    EXPECT_EQ(Contents(target), QByteArray("old\r\nnew\r\n"));
}

// The hidden file a killed run left is removed by the next file of the same target;
// the hidden file of a run that still writes is kept.
TEST_F(ExportFileTest, LeftOversOfAGoneRunAreRemovedAndALivingOneIsKept)
{
    const QString target = path(QStringLiteral("ITEMSALE.ASC"));
    TExportFile living(target);
    ASSERT_TRUE(living.Open() && living.Write("living\r\n"));
    QString gone;
    {
        TExportFile killed(target);
        ASSERT_TRUE(killed.Open() && killed.Write("killed\r\n") && killed.Finish());
        gone = killed.StagedPath();
        killed.Release();
    }
    ASSERT_TRUE(QFile::exists(gone));
    TExportFile next(target);
    ASSERT_TRUE(next.Open());
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_TRUE(QFile::exists(living.StagedPath()));
    ASSERT_TRUE(next.Write("next\r\n") && next.Publish());
    EXPECT_EQ(Contents(target), QByteArray("next\r\n"));
}

class ExportJournalTest : public DataModTest
{
protected:
    int records()
    {
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction,
                               QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_NAME STARTING WITH 'EXPORTFILES_'"))
            .toInt();
    }

    QTemporaryDir dir;
    TScopedHook<TExportFileFaults> faults{ExportFileFaults()};
};

// The record of a run's files is committed with the run; the next run of this
// computer places them and forgets the record; a folder that still refuses them
// keeps the record and says why; another computer's record is left to it.
TEST_F(ExportJournalTest, TheNextRunPlacesWhatARunRecordedAndForgetsTheRecord)
{
    const QString target = QDir(dir.path()).filePath(QStringLiteral("SALESDOC.ASC"));
    fb::Transaction &transaction = DataMod->IBTransaction;
    {
        TExportFile file(target);
        ASSERT_TRUE(file.Open() && file.Write("line\r\n") && file.Finish());
        RecordExportFiles(transaction, QJsonArray{file.Record()}, QStringLiteral("test"));
        transaction.commitRetaining();
        file.Release();
    }
    fb::ExecuteWrite(transaction, QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_DATA) VALUES "
                                                 "('EXPORTFILES_other', 'ANOTHER-PC', '[]')"));
    transaction.commitRetaining();
    ASSERT_EQ(records(), 2);

    ExportFileFaults().RenameError = EACCES;
    const QStringList waiting = PlacePendingExportFiles(DataMod->IBase);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_TRUE(waiting.front().contains(QStringLiteral("δεν μπήκε στη θέση του"))) << waiting.front().toStdString();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(records(), 2);

    ExportFileFaults() = {};
    EXPECT_TRUE(PlacePendingExportFiles(DataMod->IBase).isEmpty());
    EXPECT_EQ(Contents(target), QByteArray("line\r\n"));
    EXPECT_EQ(records(), 1) << "another computer's record stays";
}

} // namespace
