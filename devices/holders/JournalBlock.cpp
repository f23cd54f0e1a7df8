/*
 * Gathers the text of a journal block in memory and stores it, converted to the Windows Greek code
 * page, on the block's media. Begin or BeginInFile resets the text and writes the opening files,
 * Append and AppendLine change memory only, and StoreGathered, End or EndInFile bring the files up
 * to date through UpdateFile. Results of single media pass through stored, which keeps the error
 * number that blockFailed later shows. JournalNameA and JournalNameB carry the names from Begin to
 * End, which needs them to find the files to move.
 */
#include "JournalBlock.h"

#include "JournalFiles.h"
#include "T_FiscalDeviceDM.h"

#include <core/text/codepages.h>

#include <new>
#include <utility>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

} // namespace

TJournalBlock::TJournalBlock(
    const T_FiscalDeviceDM &device, QList<TMedium> media, TShow showFileFailure, TShow showBlockFailure)
    : m_device(device)
    , m_media(std::move(media))
    , m_showFileFailure(std::move(showFileFailure))
    , m_showBlockFailure(std::move(showBlockFailure))
{
}

bool TJournalBlock::stored(int error, const QString &message)
{
    if (error == 0)
        return true;
    // Only the latest failure is kept: when two media fail, the block message shows the number of
    // the second.
    m_lastFileError = error;
    if (m_showFileFailure)
        m_showFileFailure(message.arg(error));
    return false;
}

// The constant false lets a caller write "result || blockFailed()", which shows the message and
// returns the failure in one expression.
bool TJournalBlock::blockFailed()
{
    if (m_showBlockFailure) {
        m_showBlockFailure(tr("Σφάλμα(%1) κατά την αποθήκευση των φορολογικών αρχείων").arg(m_lastFileError)
            + lineEnd + tr("Απαιτείται έλεγχος τεχνικού") + lineEnd + tr("Η λειτουργία του Φ/E διακόπτεται"));
    }
    return false;
}

bool TJournalBlock::WriteFile(const QString &name, const QString &content)
{
    const QByteArray bytes = ConvertCodePage(content, CodePageWindowsGreek);
    bool all = true;
    for (const TMedium &medium : std::as_const(m_media)) {
        // An empty name gets no sub-folder, so the path is the bare folder of the medium; empty
        // means the medium is not set.
        if (medium.Number != 1 && BuildJournalPath(medium.Number, QString()).isEmpty())
            continue;
        // The call stands left of "&& all" so that it runs even after an earlier medium failed;
        // the other way round, a failure on medium 1 would skip medium 2.
        all = stored(ReplaceJournalFile(BuildJournalPath(medium.Number, name) + name, bytes),
                  medium.WriteFailure)
            && all;
    }
    return all;
}

bool TJournalBlock::UpdateFile(const QString &newName, const QString &oldName, const QString &content)
{
    const QByteArray bytes = ConvertCodePage(content, CodePageWindowsGreek);
    bool all = true;
    for (const TMedium &medium : std::as_const(m_media)) {
        if (medium.Number != 1 && BuildJournalPath(medium.Number, QString()).isEmpty())
            continue;
        all = stored(UpdateStoredJournalFile(medium.Number, newName, oldName, bytes), medium.UpdateFailure)
            && all;
    }
    return all;
}

void TJournalBlock::Abort()
{
    JournalTextA.clear();
    JournalTextB.clear();
    JournalNameA.clear();
    JournalNameB.clear();
}

QString TJournalBlock::CurrentNameA() const
{
    return JournalFileNameA(
        m_device.GetFiscalNumber(), m_device.GetNextZNumber(), m_device.GetDeviceDateTime());
}

bool TJournalBlock::Begin()
{
    JournalTextA.clear();
    JournalTextB = QStringLiteral("-");
    // The device is asked once, so both names come from the same values.
    const QString fiscalNumber = m_device.GetFiscalNumber();
    const qint32 zNumber = m_device.GetNextZNumber();
    const QDateTime deviceTime = m_device.GetDeviceDateTime();
    JournalNameA = JournalFileNameA(fiscalNumber, zNumber, deviceTime);
    JournalNameB = JournalFileNameB(fiscalNumber, zNumber, deviceTime);
    return (WriteFile(JournalNameA, QString()) && WriteFile(JournalNameB, JournalTextB)) || blockFailed();
}

bool TJournalBlock::BeginInFile(const QString &fileName)
{
    JournalTextA.clear();
    JournalTextB = QStringLiteral("-");
    return WriteFile(fileName, QString()) || blockFailed();
}

bool TJournalBlock::Append(const QString &piece)
{
    try {
        JournalTextA += piece;
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool TJournalBlock::AppendLine(const QString &line)
{
    try {
        // Line and ending are joined before the text grows, so a failure cannot leave a line
        // without its CR LF.
        JournalTextA += line + lineEnd;
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool TJournalBlock::StoreGathered(const QString &newName)
{
    // The text stays in memory after the store, so the next one writes it whole again, earlier
    // lines included.
    if (!UpdateFile(newName, JournalNameA, JournalTextA))
        return false;
    JournalNameA = newName;
    return true;
}

bool TJournalBlock::End(const QString &closingData)
{
    const QString fiscalNumber = m_device.GetFiscalNumber();
    const qint32 zNumber = m_device.GetNextZNumber();
    const QDateTime deviceTime = m_device.GetDeviceDateTime();
    // Two separate results make both updates run before they are combined. A block begun under Z
    // number 7 and ended under 8 has its "0007" files replaced by "0008" ones.
    const bool closingStored
        = UpdateFile(JournalFileNameB(fiscalNumber, zNumber, deviceTime), JournalNameB, closingData);
    const bool textStored
        = UpdateFile(JournalFileNameA(fiscalNumber, zNumber, deviceTime), JournalNameA, JournalTextA);
    return (closingStored && textStored) || blockFailed();
}

bool TJournalBlock::EndInFile(const QString &fileName)
{
    return UpdateFile(fileName, fileName, JournalTextA) || blockFailed();
}
