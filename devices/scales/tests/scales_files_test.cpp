/*
 * Checks the scale drivers that write item files and start a loader program. Each test fills a
 * parameter block, connects a driver with a row holding that block, then compares the lines, files
 * or loader commands it produces with exact bytes. The fixture redirects the scales folder to a
 * temporary one through an environment variable. Loaders are replaced either by a shell script
 * that records how it was started or by a callback that stores the command.
 */
#include <testsupport/devices/scalesimulator.h>

#include <devices/scales/FileScales.h>
#include <devices/scales/ScaleFormat.h>
#include <devices/scales/ScaleParamBlock.h>

#include <core/appfolder.h>
#include <testsupport/scopedhook.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened yields a marker instead of empty bytes, so a check for an emptied
// file cannot pass on an absent one.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed assertion here leaves only this helper; the calling test carries on.
void WriteFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Only the model, the name and the block are set, because the file drivers under test take their
// settings from the block. The serial port fields keep their defaults.
TScaleRow FileRow(int model, const QByteArray &block)
{
    TScaleRow row;
    row.SCT_ID = model;
    row.SC_DESC = QStringLiteral("Ζυγός");
    row.SC_TABLE = block;
    return row;
}

// A loader stand-in: writes its arguments and working folder beside itself.
class ScaleFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Must be set before ScalesPath is used, since both the test paths and the paths stored in
        // the blocks are built from it.
        qputenv("HESTOVA_SCALES_FOLDER", dir.filePath(QStringLiteral("scales")).toLocal8Bit());
        script = dir.filePath(QStringLiteral("loader.sh"));
        WriteFile(script,
                  "#!/bin/sh\n"
                  "printf '%s\\n' \"$@\" > \"" + dir.filePath(QStringLiteral("args.txt")).toLocal8Bit() + "\"\n"
                  "pwd > \"" + dir.filePath(QStringLiteral("cwd.txt")).toLocal8Bit() + "\"\n",
                  true);
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process and would otherwise reach the tests
        // that run later.
        qunsetenv("HESTOVA_SCALES_FOLDER");
        for (int model : { 2, 3, 5, 10, 11 })
            qunsetenv(QByteArray("HESTOVA_SCALE_LOADER" + QByteArray::number(model)).constData());
        qunsetenv("HESTOVA_SCALE_LOADER_DONE_FILE");
    }
    // Creates the folder and returns its path. Callers pass a name ending in a slash because they
    // append file names directly to the result.
    QString folder(const QString &name) const
    {
        const QString path = ScalesPath(name);
        QDir().mkpath(path);
        return path;
    }
    // The script writes one argument per line, so empty arguments are lost here. If the script
    // never ran, the list holds the missing-file marker and the comparison fails.
    QStringList loaderArguments() const
    {
        return QString::fromUtf8(ReadAll(dir.filePath(QStringLiteral("args.txt")))).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString script;
};

// Three rows, of which two are valid. The invalid one sits in the middle as a copy of the first,
// so a driver that failed to skip it would produce an extra line. The price 8.125 is exact in
// binary and makes 812.5 hundredths, which the expected lines show as 812.
std::vector<TScaleItem> TwoItems()
{
    TScaleItem first = ScaleItem(7, QStringLiteral("12345"), QStringLiteral("Φέτα"), 8.125, QStringLiteral("21"));
    first.IT_CODE = QStringLiteral("A100");
    first.IF12_CODE = QStringLiteral("G1");
    first.IT_SCALEDAYS = 12;
    TScaleItem invalid = first;
    invalid.VALID = false;
    TScaleItem second = ScaleItem(1234, QStringLiteral("00042"), QStringLiteral("kasseri"), 12.0, QStringLiteral("29"));
    second.IT_CODE = QStringLiteral("B2");
    second.IT_SCALEFLAG = 1;
    second.BT_ID = 1;
    return { first, invalid, second };
}

TEST_F(ScaleFilesTest, BizerbaFileAndTheLoaderCommandLine)
{
    // The variable for model 2 puts the script in the loader's place. The real program name then
    // arrives as the script's first argument, which the argument check below relies on.
    qputenv("HESTOVA_SCALE_LOADER2", script.toLocal8Bit());
    const QString data = folder(QStringLiteral("BIZERBA/"));
    TScaleParamBlock block(ScaleBlockSize::LoaderFile);
    // The driver takes its working folder from this path and puts the item file $UpItems beside
    // the named file.
    block.SetStringAt(0, 127, ScalesPath(QStringLiteral("BIZERBA/BIZER_SW.INI")));
    TBizerbaScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(FileRow(2, block.Bytes())));
    EXPECT_EQ(driver.FilePath, data + QStringLiteral("$UpItems"));
    EXPECT_EQ(driver.LoaderCommand().ParameterText(), QStringLiteral("1 ") + data + QStringLiteral("$UpItems 928"));
    TScaleItemList items(TwoItems());
    ASSERT_TRUE(driver.SendItems(items));
    EXPECT_EQ(driver.ScaleError, 0);
    const QByteArray file = ReadAll(driver.FilePath);
    const QList<QByteArray> lines = file.split('\n');
    // Two lines ending in CR LF split into three parts, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    // Fixed columns: 7 for the memory number, 12 for the item code, 2 for the prefix, 11 for the
    // barcode part, 96 for the name, then 1, 7 for the price, 4 and 6. That makes 146 bytes, and
    // the carriage return brings it to 147. Code page 1253 uses one byte per Greek letter, so
    // padding by bytes keeps the columns aligned.
    EXPECT_EQ(lines.at(0), "0000007" "A100        " "21" "1234500000C" + Encode1253(QStringLiteral("Φέτα")).leftJustified(96)
                               + "0" "0000812" "    " "000000\r");
    EXPECT_EQ(lines.at(0).size(), 147);
    // Reading the script's output straight away relies on SendItems returning only after the
    // loader has run.
    EXPECT_EQ(loaderArguments(),
              (QStringList { QStringLiteral("bizer_sw.exe"), QStringLiteral("1"), data + QStringLiteral("$UpItems"),
                             QStringLiteral("928") }));
    // The temporary folder may be reached through a symbolic link, so the expected side is
    // resolved before comparing.
    EXPECT_EQ(QString::fromUtf8(ReadAll(dir.filePath(QStringLiteral("cwd.txt")))).trimmed() + u'/',
              QDir(data).canonicalPath() + u'/');
}

// A loader that fails to start does not make SendItems return false. The failure shows only in
// ScaleError, so a caller has to look at both.
TEST_F(ScaleFilesTest, LoaderThatCannotStartIsCodeOne)
{
    qputenv("HESTOVA_SCALE_LOADER3", "/nonexistent/loader --x");
    folder(QStringLiteral("DIBAL/"));
    TScaleParamBlock block(ScaleBlockSize::LoaderFile);
    block.SetStringAt(0, 127, ScalesPath(QStringLiteral("DIBAL/DIBCTRL.TXT")));
    TDiBalScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(FileRow(3, block.Bytes())));
    TScaleItemList items;
    EXPECT_TRUE(driver.SendItems(items));
    EXPECT_EQ(driver.ScaleError, 1);
    EXPECT_EQ(ReadAll(driver.FilePath), "ZZ\r\n") << "no valid item: only the closing line";
}

TEST_F(ScaleFilesTest, DibalDigiSmAndEpelsaLines)
{
    std::vector<TScaleLoaderCommand> started;
    // Stands in for starting a program: it keeps the command and reports success.
    const auto record = [&](const TScaleLoaderCommand &command) {
        started.push_back(command);
        return true;
    };
    const QString data = folder(QStringLiteral("LIBRA/"));
    const auto items = TwoItems();

    TDiBalScaleDM dibal;
    dibal.RunLoader = record;
    TScaleParamBlock loaderBlock(ScaleBlockSize::LoaderFile);
    loaderBlock.SetStringAt(0, 127, data + QStringLiteral("DIBCTRL.TXT"));
    ASSERT_TRUE(dibal.ConnectScale(FileRow(3, loaderBlock.Bytes())));
    // Line formats one item without writing a file or starting the loader. The code 12345 is
    // padded to 6 digits, memory number 7 to 3 and the price to 6.
    EXPECT_EQ(dibal.Line(items[0]), "00X1" "50M" "012345" "007" + Encode1253(QStringLiteral("Φέτα")).leftJustified(24)
                                        + QByteArray(24, ' ') + "000812");

    TDigiSMScaleDM digi;
    TScaleParamBlock digiBlock(ScaleBlockSize::DigiSM);
    digiBlock.SetStringAt(0, 127, data + QStringLiteral("LIBRA.INI"));
    ASSERT_TRUE(digi.ConnectScale(FileRow(5, digiBlock.Bytes())));
    // With no program path in the block, the driver falls back to libra.exe in the folder of the
    // INI file.
    EXPECT_EQ(digi.Program, QStringLiteral("libra.exe"));
    EXPECT_EQ(digi.ProgramFolder, data);
    EXPECT_EQ(digi.Line(items[0]).size(), 79);
    EXPECT_EQ(digi.Line(items[2]).right(20), "    " "01200" "1" "29" "00042" "005");
    // The program path at 129 and the byte at 257 override the defaults. Connecting the same
    // driver again must read them afresh and split the path into name and folder, keeping the
    // trailing slash.
    digiBlock.SetStringAt(129, 127, QStringLiteral("/opt/libra/bin/LIBRA.EXE"));
    digiBlock.SetByteAt(257, 1);
    ASSERT_TRUE(digi.ConnectScale(FileRow(5, digiBlock.Bytes())));
    EXPECT_EQ(digi.Program, QStringLiteral("LIBRA.EXE"));
    EXPECT_EQ(digi.ProgramFolder, QStringLiteral("/opt/libra/bin/"));
    const QByteArray grouped = digi.Line(items[0]);
    // The byte at 257 selects another layout, 77 bytes instead of 79: 6 for the memory number, 40
    // beginning with the name, and 31 for the fields compared below.
    ASSERT_EQ(grouped.size(), 77);
    EXPECT_EQ(grouped.left(6), "000007");
    // The cast is needed because char may be signed, and 0x94 would then compare as a negative
    // number.
    EXPECT_EQ(quint8(grouped.at(6)), 0x94) << "DOS Greek capital phi";
    EXPECT_EQ(grouped.mid(46), "         A100" "G1" "00812" "0" "21" "12345" "012");

    TEpelsaScaleBatchDM epelsa;
    epelsa.RunLoader = record;
    TScaleParamBlock epelsaBlock(ScaleBlockSize::Epelsa);
    epelsaBlock.SetStringAt(0, 127, data + QStringLiteral("hydra.exe"));
    // The path field of 127 characters takes 128 bytes, so this one starts at 128. Its 07
    // reappears in the line after memory number 1234.
    epelsaBlock.SetStringAt(128, 2, QStringLiteral("07"));
    ASSERT_TRUE(epelsa.ConnectScale(FileRow(10, epelsaBlock.Bytes())));
    TScaleItemList list(items);
    ASSERT_TRUE(epelsa.SendItems(list));
    const QList<QByteArray> lines = ReadAll(data + QStringLiteral("BAL.DAT")).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1), " 00042" "1234" "07" "000" "0000" + QByteArray("KASSERI").leftJustified(25) + "0001200"
                               + QByteArray(18, '0') + '\r');
    // The Dibal driver shares the recorder but only its Line was called, so the single command
    // comes from Epelsa.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Program, QStringLiteral("hydra.exe"));
    EXPECT_EQ(started[0].Arguments, QStringList { QStringLiteral("/BB") });
    EXPECT_EQ(started[0].WorkingFolder, data);
}

TEST_F(ScaleFilesTest, IshidaFileIsEmptiedAtOpeningAndKeptAfter)
{
    const QString path = folder(QStringLiteral("Kestrano/")) + QStringLiteral("IshidaPlu.txt");
    WriteFile(path, "old content");
    TScaleParamBlock block(ScaleBlockSize::Ishida);
    block.SetStringAt(0, 127, path);
    {
        TIshidaScaleDM driver;
        ASSERT_TRUE(driver.ConnectScale(FileRow(12, block.Bytes())));
        EXPECT_EQ(ReadAll(path), "");
        TScaleItemList items(TwoItems());
        ASSERT_TRUE(driver.SendItems(items));
    }
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The memory number and the price are padded with spaces to 5 places. The Greek name keeps its
    // case, while kasseri in the next line becomes capitals.
    EXPECT_EQ(lines.at(0), "    7" "12345" + Encode1253(QStringLiteral("Φέτα")).leftJustified(31) + "21" "  812" "0" " 4\r");
    EXPECT_EQ(lines.at(1), " 1234" "00042" + QByteArray("KASSERI").leftJustified(31) + "29" " 1200" "0" "16\r");
}

TEST_F(ScaleFilesTest, IlsWritesForTheLinkProgramAndEmptiesTheFileAfter)
{
    const QString data = folder(QStringLiteral("RLS1000_EL/"));
    const QString doneFile = dir.filePath(QStringLiteral("done.flag"));
    const QString link = data + QStringLiteral("RLS1000.sh");
    // The link program copies the file it finds, then signals completion by the file.
    WriteFile(link, "#!/bin/sh\ncp plu00.txp \"" + dir.filePath(QStringLiteral("seen.txt")).toLocal8Bit()
                        + "\"\ntouch \"" + doneFile.toLocal8Bit() + "\"\nsleep 3\n",
              true);
    qputenv("HESTOVA_SCALE_LOADER_DONE_FILE", doneFile.toLocal8Bit());
    TScaleParamBlock block(ScaleBlockSize::Ils);
    block.SetStringAt(0, 35, QStringLiteral("plu00.txp"));
    block.SetStringAt(36, 127, link);
    // Kept outside the scope because the file is read again once the driver is gone.
    QString filePath;
    QElapsedTimer took;
    took.start();
    {
        TILS1100ScaleDM driver;
        ASSERT_TRUE(driver.ConnectScale(FileRow(11, block.Bytes())));
        filePath = driver.FilePath;
        EXPECT_EQ(filePath, data + QStringLiteral("plu00.txp"));
        TScaleItemList items(TwoItems());
        ASSERT_TRUE(driver.SendItems(items));
        EXPECT_TRUE(ScaleLoaderLink().Done());
    }
    EXPECT_LT(took.elapsed(), 15000) << "the completion file ends the wait";
    const QList<QByteArray> seen = ReadAll(dir.filePath(QStringLiteral("seen.txt"))).split('\n');
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.at(0), "0\t" + Encode1253(QStringLiteral("Φέτα")) + "\t7\t12345\t102\t812\t4\tG1\r");
    EXPECT_EQ(seen.at(1), "0\tkasseri\t1234\t00042\t103\t1200\tA\t\r");
    EXPECT_EQ(ReadAll(filePath), "") << "emptied when the driver goes";
}

TEST_F(ScaleFilesTest, IlsWithoutSignalStillSucceedsAfterItsWait)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // One real millisecond counts as a second on the scale clock, so the driver's full wait passes
    // quickly. The lambda shares ownership of the timer, which therefore lives as long as the hook
    // does.
    const TScopedHook clock(ScaleClock(), [timer] { return timer->elapsed() * 1000; });
    const QString data = folder(QStringLiteral("ILS/"));
    TScaleParamBlock block(ScaleBlockSize::Ils);
    block.SetStringAt(0, 35, QStringLiteral("plu.txp"));
    block.SetStringAt(36, 127, data + QStringLiteral("missing-link"));
    TILS1100ScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(FileRow(11, block.Bytes())));
    TScaleItemList items(TwoItems());
    EXPECT_TRUE(driver.SendItems(items));
    // Neither the absent link program nor the missing signal counts as an error for this model;
    // only Done tells the difference.
    EXPECT_EQ(driver.ScaleError, 0);
    EXPECT_FALSE(ScaleLoaderLink().Done());

    // A blank program path puts the file at the root.
    TScaleParamBlock rootBlock(ScaleBlockSize::Ils);
    rootBlock.SetStringAt(0, 35, QStringLiteral("plu00.txp"));
    TILS1100ScaleDM atRoot;
    ASSERT_TRUE(atRoot.OpenScale(FileRow(11, rootBlock.Bytes())));
    EXPECT_EQ(atRoot.FilePath, QStringLiteral("/plu00.txp"));
    // The driver empties the file at FilePath when it goes; clearing the path keeps it from
    // touching the root folder.
    atRoot.FilePath.clear();
}

// Connecting succeeds even though the folder does not exist. The failure surfaces in SendItems as
// an exception, not as a false result or an error code.
TEST_F(ScaleFilesTest, FileThatCannotBeWrittenEndsTheRun)
{
    TScaleParamBlock block(ScaleBlockSize::Ishida);
    block.SetStringAt(0, 127, dir.filePath(QStringLiteral("no/such/folder/plu.txt")));
    TIshidaScaleDM driver;
    ASSERT_TRUE(driver.ConnectScale(FileRow(12, block.Bytes())));
    TScaleItemList items(TwoItems());
    EXPECT_THROW(driver.SendItems(items), TScaleFileError);
}

} // namespace
