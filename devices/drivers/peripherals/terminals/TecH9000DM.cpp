/*
 * Exchanges items and sales with a scale through text files and numbered commands. InitDevice has
 * to come first, because RunCommand gives false while there is no control; ConnectDevice then runs
 * the opening commands and starts the poll timer. A tick asks for the sales file and passes its
 * bytes to m_sales, which reports documents through OnDocument. The poll and SendData share one
 * driver file, so each file must be used up by its command before the next is written.
 */
#include "TecH9000DM.h"
#include "TecTransfer.h"
#include "TerminalDriverSupport.h"

#include <core/appfolder.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace tech9000 {

constexpr char CtrlZ = 26;

QString TextOf(const TDataSet &items, const QString &name)
{
    const TField *field = items.FindField(name);
    return field ? field->AsString() : QString();
}

} // namespace tech9000

TTECH9000DM::TTECH9000DM(TTransferMaker transferMaker, QObject *parent)
    : T_DeviceDM(parent)
    , m_transferMaker(std::move(transferMaker))
    , m_sales([this](const T_DevDocument &document) {
        // Tested when a document arrives, so the holder may set OnDocument after construction.
        if (OnDocument)
            OnDocument(document);
    })
{
    ModelName = QStringLiteral("TEC H-9000 Scale");
    Kind = 0;
    Timer.setInterval(2000);
    Timer.setSingleShot(false);
    connect(&Timer, &QTimer::timeout, this, &TTECH9000DM::TimerTimer);
}

// Defaulted here and not in the header, where TecTransfer is only declared and unique_ptr could
// not delete it.
TTECH9000DM::~TTECH9000DM() = default;

QString TTECH9000DM::DriverFile() const
{
    // The number is padded to four digits: device 7 gives TEC0007.TXT.
    return QDir(ProgramFolder()).filePath(QStringLiteral("TEC%1.TXT").arg(DeviceNumber, 4, 10, QLatin1Char('0')));
}

void TTECH9000DM::SetError(qint32 code, qint32 key)
{
    // The key is padded to three places, so key 5 ends the text with "[  5]".
    SetTerminalError(*this, code, tr("Κωδικός πλήκτρου εκτός ορίων (101-170)") + QStringLiteral(" [%1]").arg(key, 3));
}

bool TTECH9000DM::InitDevice()
{
    ClearTerminalError(*this);
    m_transfer = m_transferMaker ? m_transferMaker() : nullptr;
    if (!m_transfer) {
        LastError.Failed = true;
        LastError.Text = tr("Ο έλεγχος μεταφοράς της ζυγαριάς TEC δεν είναι διαθέσιμος σε αυτό το σύστημα");
        return false;
    }
    try {
        // Start reports readiness as non-zero, the reverse of Transfer, where 0 is success. An
        // exception counts as not ready and ends in the same error below.
        if (m_transfer->Start() != 0)
            return true;
    } catch (const std::exception &) {
    }
    m_transfer.reset();
    LastError.Failed = true;
    LastError.Text = tr("Ο έλεγχος μεταφοράς της ζυγαριάς TEC δεν ξεκίνησε");
    return false;
}

bool TTECH9000DM::RunCommand(int command, bool longOptions, const QString &file, bool deleteFirst)
{
    if (!m_transfer)
        return false;
    // Removing the old file keeps a reply left by an earlier command from being read as the new
    // one. It is the driver file that goes, even when another file is passed.
    if (deleteFirst)
        QFile::remove(DriverFile());
    QString options = QStringLiteral("01");
    if (longOptions)
        options += QString(14, QLatin1Char('e'));
    return m_transfer->Transfer(2, command, options, file.isEmpty() ? DriverFile() : file) == 0;
}

bool TTECH9000DM::sendUpdateFiles(bool result)
{
    const QDir folder(ProgramFolder());
    const QStringList names =
        folder.entryList({QStringLiteral("$TEC*.TXT")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        bool ok = false;
        // The command number is the four characters after "$TEC": $TEC0098.TXT gives 98. A name
        // without a number there is skipped.
        const int command = name.mid(4, 4).toInt(&ok);
        if (!ok)
            continue;
        const QString path = folder.filePath(name);
        if (QFileInfo(path).size() == 0) {
            QFile::remove(path);
            continue;
        }
        // A declined question leaves result as the previous command set it.
        if (AskQuestion(tr("Ενημέρωση μηχανής με τον κωδικό ") + QString::number(command), QString(), mrYes) == mrYes)
            result = RunCommand(command, false, path, false);
    }
    return result;
}

bool TTECH9000DM::ConnectDevice()
{
    bool result = RunCommand(65, false, QString(), true) && RunCommand(59, false, QString(), true);
    result = sendUpdateFiles(result);
    if (result)
        Timer.start();
    return result;
}

bool TTECH9000DM::StartDevice()
{
    return true;
}

bool TTECH9000DM::StopDevice()
{
    Timer.stop();
    if (m_transfer) {
        // The closing command needs the control, so it runs before the reset; the timer is already
        // stopped, so no new tick starts.
        RunCommand(66, false, QString(), true);
        m_transfer.reset();
    }
    return false;
}

void TTECH9000DM::TimerTimer()
{
    // Stopped for the whole exchange, so that a slow transfer is not overlapped by the next tick;
    // it restarts at the end only while a control exists.
    Timer.stop();
    if (RunCommand(182, true, QString(), true)) {
        QFile file(DriverFile());
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 size = file.size();
            char last = 0;
            // The file counts as complete only when Ctrl-Z is its last byte; a size of 1 would be
            // the mark alone, with no sales.
            const bool complete = size > 1 && file.seek(size - 1) && file.getChar(&last) && last == tech9000::CtrlZ;
            file.close();
            // Command 338 runs on the file just received, so it must not be deleted first. The
            // sales are read only after that command succeeds.
            if (complete && RunCommand(338, true, QString(), false) && file.open(QIODevice::ReadOnly))
                m_sales.ReadSales(file.readAll());
        }
    }
    if (m_transfer)
        Timer.start();
}

bool TTECH9000DM::writeFile(const QByteArray &bytes)
{
    // QSaveFile replaces the driver file only at commit, so a failed write never leaves half a
    // list for the scale.
    QSaveFile file(DriverFile());
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool TTECH9000DM::SendData(TDataSet &items, QPlainTextEdit *)
{
    using namespace tech9000;
    ClearTerminalError(*this);
    QByteArray plu;
    for (items.First(); !items.Eof(); items.Next()) {
        const TField *price = items.FindField(QStringLiteral("IP_PRICE"));
        const std::optional<QByteArray> line = TecPluLine(TextOf(items, QStringLiteral("IT_CODE")),
                                                          TextOf(items, QStringLiteral("IT_DESC2")),
                                                          price && !price->IsNull() ? price->AsFloat() : 0.0);
        if (line)
            plu += *line + "\r\n";
    }
    plu += CtrlZ;
    if (!writeFile(plu))
        return false;
    // The PLU file must be sent before the key list below overwrites it at the same path; a
    // failure ends the transfer before the keys.
    bool result = RunCommand(98, false, QString(), false);
    if (!result)
        return false;
    QByteArray keys;
    for (items.First(); !items.Eof(); items.Next()) {
        const TField *keyField = items.FindField(QStringLiteral("IT_WGTM"));
        // A missing or null key becomes 0. A key that IsTecPresetKey refuses is reported and left
        // out, and the loop goes on with the next item.
        const qint32 key = keyField && !keyField->IsNull() ? keyField->AsInteger() : 0;
        if (!IsTecPresetKey(key)) {
            SetError(1, key);
            continue;
        }
        const std::optional<QByteArray> line = TecKeyLine(key, TextOf(items, QStringLiteral("IT_CODE")));
        if (line)
            keys += *line + "\r\n";
    }
    keys += CtrlZ;
    if (!writeFile(keys))
        return false;
    return RunCommand(155, false, QString(), false);
}
