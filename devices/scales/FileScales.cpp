/*
 * Writes the valid items as lines of fixed-width or tab-separated fields into a file for a
 * vendor's program. OpenScale reads a model's settings from the SC_TABLE block and sets FilePath,
 * so it must run before SendItems, which builds the text through Line and Closing, writes it and
 * calls HandOver. For the loader models HandOver runs the command from LoaderCommand;
 * TILS1100ScaleDM starts and watches its own process, and TIshidaScaleDM does nothing more. A file
 * that cannot be opened or written throws TScaleFileError, while a loader that fails to start only
 * sets ScaleError.
 */
#include "FileScales.h"

#include "ScaleFormat.h"
#include "ScaleParamBlock.h"

#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <exception>

namespace {
const QByteArray LineEnd = "\r\n";

QString WriteErrorText(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("ScaleDrivers", "Σφάλμα στο αρχείο %1: %2").arg(path, reason);
}

QByteArray Text(const QString &text)
{
    return Encode1253(text);
}
} // namespace

TScaleFileError::TScaleFileError(const QString &message) : std::runtime_error(message.toStdString()), Message(message)
{
}

void T_FileScaleDM::EmptyFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TScaleFileError(WriteErrorText(path, file.errorString()));
}

bool T_FileScaleDM::SendItems(TScaleItemSet &items)
{
    ScaleError = NoError;
    QFile file(FilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TScaleFileError(WriteErrorText(FilePath, file.errorString()));
    QByteArray content;
    items.First();
    while (!items.Eof()) {
        const TScaleItem item = items.Current();
        if (item.VALID)
            content += Line(item) + LineEnd;
        items.Next();
    }
    content += Closing();
    // write() may only fill QFile's buffer, so flush() is checked too: a full disk can show up
    // only there.
    if (file.write(content) != content.size() || !file.flush())
        throw TScaleFileError(WriteErrorText(FilePath, file.errorString()));
    // Closed before HandOver, so the program that reads the file finds it complete and not held
    // open here.
    file.close();
    HandOver();
    return true;
}

void T_FileScaleDM::StartLoader(const TScaleLoaderCommand &command)
{
    bool started = false;
    try {
        // An empty RunLoader, a false result and a std::exception all count as not started;
        // SendItems still returns true, so callers must look at ScaleError.
        started = RunLoader && RunLoader(command);
    } catch (const std::exception &) {
        started = false;
    }
    if (!started)
        ScaleError = CommunicationError;
}

// ---------------------------------------------------------------- model 2

bool TBizerbaScaleDM::OpenScale(const TScaleRow &row)
{
    const TScaleParamBlock block(ScaleBlockSize::LoaderFile, row.SC_TABLE);
    DataFolder = ScaleFolderOf(block.StringAt(0, 127));
    FilePath = DataFolder + QStringLiteral("$UpItems");
    return true;
}

QByteArray TBizerbaScaleDM::Line(const TScaleItem &item) const
{
    // Texts are cut or padded to their width, but Digits only pads: the line is 146 bytes while
    // IT_WGTM fits in 6 digits and the cents in 7.
    return '0' + Digits(item.IT_WGTM, 6) + PadRight(Text(item.IT_CODE), 12) + PadLeft(Text(item.PREFIX), 2)
        + PadLeft(Text(item.CODE), 5) + "00000C" + PadRight(Text(item.IT_DESC), 96) + '0'
        + Digits(CentsTiesToEven(item.IP_PRICE), 7) + "    " + "000000";
}

TScaleLoaderCommand TBizerbaScaleDM::LoaderCommand() const
{
    return { 2, QStringLiteral("bizer_sw.exe"), { QStringLiteral("1"), FilePath, QStringLiteral("928") },
             DataFolder };
}

// ---------------------------------------------------------------- model 3

bool TDiBalScaleDM::OpenScale(const TScaleRow &row)
{
    const TScaleParamBlock block(ScaleBlockSize::LoaderFile, row.SC_TABLE);
    DataFolder = ScaleFolderOf(block.StringAt(0, 127));
    FilePath = DataFolder + QStringLiteral("TX.TXT");
    return true;
}

QByteArray TDiBalScaleDM::Line(const TScaleItem &item) const
{
    // The leading '0' makes CODE a six-byte field: "123" gives "0  123". The second 24-byte text
    // field stays blank, and the line is 70 bytes for an IT_WGTM up to 999 and cents up to 999999.
    return "00X1" "50M" + ('0' + PadLeft(Text(item.CODE), 5)) + Digits(item.IT_WGTM, 3)
        + PadRight(Text(item.IT_DESC), 24) + PadRight({}, 24) + Digits(CentsTiesToEven(item.IP_PRICE), 6);
}

TScaleLoaderCommand TDiBalScaleDM::LoaderCommand() const
{
    return { 3, QStringLiteral("DIBALCOM.EXE"), {}, DataFolder };
}

// ---------------------------------------------------------------- model 5

bool TDigiSMScaleDM::OpenScale(const TScaleRow &row)
{
    const TScaleParamBlock block(ScaleBlockSize::DigiSM, row.SC_TABLE);
    DataFolder = ScaleFolderOf(block.StringAt(0, 127));
    FilePath = DataFolder + QStringLiteral("HOST.TXT");
    const QString programPath = block.StringAt(129, 127).trimmed();
    WeighingGroup = block.ByteAt(257) != 0;
    // Without a program in the block, libra.exe is taken from the data folder; otherwise the
    // program's own folder becomes the loader's folder, which may differ from where HOST.TXT lies.
    if (programPath.isEmpty()) {
        Program = QStringLiteral("libra.exe");
        ProgramFolder = DataFolder;
    } else {
        Program = ScaleFileNameOf(programPath);
        ProgramFolder = ScaleFolderOf(programPath);
    }
    return true;
}

QByteArray TDigiSMScaleDM::Line(const TScaleItem &item) const
{
    // Only the description goes through the DOS Greek code page; the other texts are encoded by
    // Text(). The & 1 keeps the lowest bit of IT_SCALEFLAG, so 3 gives "1" and 2 gives "0".
    return '0' + Digits(item.IT_WGTM, 5) + PadRight(DeviceText(item.IT_DESC, CodePageDosGreek), 40)
        + PadLeft(Text(item.IT_CODE), 13) + (WeighingGroup ? PadLeft(Text(item.IF12_CODE), 2) : QByteArray("    "))
        + Digits(CentsTiesToEven(item.IP_PRICE), 5) + QByteArray::number(item.IT_SCALEFLAG & 1)
        + PadLeft(Text(item.PREFIX), 2) + PadLeft(Text(item.CODE), 5) + Digits(item.IT_SCALEDAYS, 3);
}

TScaleLoaderCommand TDigiSMScaleDM::LoaderCommand() const
{
    return { 5, Program, { QStringLiteral("1") }, ProgramFolder };
}

// ---------------------------------------------------------------- model 10

bool TEpelsaScaleBatchDM::OpenScale(const TScaleRow &row)
{
    const TScaleParamBlock block(ScaleBlockSize::Epelsa, row.SC_TABLE);
    const QString programPath = block.StringAt(0, 127);
    DataFolder = ScaleFolderOf(programPath);
    FilePath = DataFolder + QStringLiteral("BAL.DAT");
    ScaleNumber = block.StringAt(128, 2);
    Program = programPath.trimmed().isEmpty() ? QStringLiteral("hydra.exe") : ScaleFileNameOf(programPath);
    return true;
}

QByteArray TEpelsaScaleBatchDM::Line(const TScaleItem &item) const
{
    // Upper case comes after the conversion and changes only the bytes a to z; the others stay as
    // the code page gave them.
    return PadLeft(Text(item.CODE), 6) + Digits(item.IT_WGTM, 4) + PadLeft(Text(ScaleNumber), 2) + Digits(0, 3)
        + Digits(0, 4) + PadRight(AsciiUpper(DeviceText(item.IT_DESC, CodePageDisplayCd5220)), 25)
        + Digits(CentsTiesToEven(item.IP_PRICE), 7) + QByteArray(18, '0');
}

TScaleLoaderCommand TEpelsaScaleBatchDM::LoaderCommand() const
{
    return { 10, Program, { QStringLiteral("/BB") }, DataFolder };
}

// ---------------------------------------------------------------- model 11

TILS1100ScaleDM::TILS1100ScaleDM()
{
    if (ScaleLoaderLink().Clear)
        ScaleLoaderLink().Clear();
}

TILS1100ScaleDM::~TILS1100ScaleDM()
{
    try {
        if (!FilePath.isEmpty())
            EmptyFile(FilePath);
    } catch (const std::exception &) {
        // The file could not be emptied; the next update rewrites it.
    }
    if (m_process) {
        // A link program still running is left open.
        if (m_process->state() != QProcess::NotRunning) {
            // Destroying a QProcess kills a program still running, so the object is left to delete
            // itself when the program finishes.
            m_process->setParent(nullptr);
            QObject::connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
        } else {
            delete m_process;
        }
    }
}

bool TILS1100ScaleDM::OpenScale(const TScaleRow &row)
{
    const TScaleParamBlock block(ScaleBlockSize::Ils, row.SC_TABLE);
    LinkProgram = block.StringAt(36, 127);
    DataFolder = LinkProgram.trimmed().isEmpty() ? QString() : ScaleFolderOf(LinkProgram);
    QString folder = DataFolder;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    FilePath = folder + block.StringAt(0, 35);
    EmptyFile(FilePath);
    return true;
}

QByteArray TILS1100ScaleDM::Line(const TScaleItem &item) const
{
    const bool piece = item.IT_SCALEFLAG == 1;
    // The piece test comes first: a flag of exactly 1 gives "103" even with prefix "21"; the
    // prefix matters only for the rest.
    const char *type = piece ? "103" : item.PREFIX == QLatin1String("21") ? "102" : "101";
    return "0\t" + Text(item.IT_DESC) + '\t' + QByteArray::number(item.IT_WGTM) + '\t' + Text(item.CODE) + '\t'
        + type + '\t' + QByteArray::number(CentsTiesToEven(item.IP_PRICE)) + '\t' + (piece ? "A" : "4") + '\t'
        + Text(item.IF12_CODE);
}

TScaleLoaderCommand TILS1100ScaleDM::LoaderCommand() const
{
    return { 11, LinkProgram, {}, DataFolder };
}

void TILS1100ScaleDM::HandOver()
{
    TScaleLoaderLink &link = ScaleLoaderLink();
    const QString doneFile = ScaleLoaderDoneFile();
    // A done file left from an earlier run would make the loop below call Message at once.
    if (!doneFile.isEmpty())
        QFile::remove(doneFile);
    QString program;
    QStringList arguments;
    ResolveScaleLoader(LoaderCommand(), program, arguments);
    m_process = new QProcess;
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    if (!DataFolder.isEmpty())
        m_process->setWorkingDirectory(DataFolder);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start();
    const bool started = m_process->waitForStarted();
    const qint64 deadline = Now() + SerialTicks(360);
    // Neither the end of the program nor the done file ends this loop: they only trigger Message,
    // on each pass while they hold. Done() or the deadline ends it, so without a Done callback it
    // runs the full time.
    while (!(link.Done && link.Done()) && Now() < deadline) {
        const bool ended = started && m_process->state() == QProcess::NotRunning;
        if ((ended || (!doneFile.isEmpty() && QFileInfo::exists(doneFile))) && link.Message)
            link.Message();
        WaitStep();
    }
}

// ---------------------------------------------------------------- model 12

bool TIshidaScaleDM::OpenScale(const TScaleRow &row)
{
    const TScaleParamBlock block(ScaleBlockSize::Ishida, row.SC_TABLE);
    FilePath = block.StringAt(0, 127);
    DataFolder = ScaleFolderOf(FilePath);
    EmptyFile(FilePath);
    return true;
}

QByteArray TIshidaScaleDM::Line(const TScaleItem &item) const
{
    const bool typed = item.BT_ID != 0;
    // An item at 3.20 with BT_ID 0 ends in "21", "  320", "0" and " 4"; with another BT_ID it
    // carries "29" and "16" instead.
    return PadLeft(QByteArray::number(item.IT_WGTM), 5) + PadLeft(Text(item.CODE), 5)
        + PadRight(AsciiUpper(Text(item.IT_DESC)), 31) + (typed ? "29" : "21")
        + BlankPadded(CentsTiesToEven(item.IP_PRICE), 5) + '0' + BlankPadded(typed ? 16 : 4, 2);
}
