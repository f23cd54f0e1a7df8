/*
 * Writes an order to its file and hands it to the transport the profile's mode names. SendOrder
 * gets a name from BuildOrderFile and delivers that file; an empty name ends the run, because
 * nothing was built or because the category files were already uploaded on the way. The order's
 * status rises only after a delivery succeeded, and a mailed or uploaded file is deleted only
 * then.
 */
#include "OrderDelivery.h"

#include <core/workbook/PartnerWorkbook.h>

#include <documents/import/ImportSettings.h>

#include <core/text/textfiles.h>

#include <QCoreApplication>
#include <QFile>

namespace orderdelivery {
namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("OrderDelivery", text);
}

QString SendFailedText()
{
    return Tr("Σφάλμα κατά την αποστολή της παραγγελίας.");
}

} // namespace
} // namespace orderdelivery

// DeleteFile gets a working default here and, like Now, can be replaced by the caller. The profile
// is copied, so later changes to the caller's own have no effect.
TOrderDelivery::TOrderDelivery(const TOrderExportProfile &profile, const TOrderDeliveryHooks &hooks)
    : DeleteFile([](const QString &fileName) { DeleteTempFile(fileName); })
    , m_profile(profile)
    , m_hooks(hooks)
{
}

QString TOrderDelivery::BuildOrderFile(TOrderToSend &order)
{
    using orderdelivery::Tr;
    if (order.Id <= 0)
        return QString();
    if (m_profile.FileType == OrderFileType::OkMarkets) {
        // Without a ConfirmResend hook a sent order counts as refused and nothing is written.
        if (order.Status == 1 && !(m_hooks.ConfirmResend && m_hooks.ConfirmResend()))
            return QString();
        // Categories is indexed from zero, so category 3 reads Categories[2]. A file that cannot
        // be written is reported and the remaining categories still go out.
        for (int category = 1; category <= 3; ++category) {
            if (!order.Categories[category - 1])
                continue;
            const QString name = CategoryFileName(Now(), category);
            if (!WriteCategoryOrderFile(OrderFolder() + name, order.Lines, category)) {
                m_hooks.Error(Tr("Σφάλμα κατά την εγγραφή του αρχείου"));
                continue;
            }
            // A category without lines yields no content, and SendFileByFtp then skips the upload.
            SendFileByFtp(order, name);
        }
        return QString();
    }
    if (m_profile.FileType != OrderFileType::Text && m_profile.FileType != OrderFileType::Excel)
        return QString();
    const QString name = OrderFileBaseName(m_profile.FilePattern, order.Serial, order.No, Now()) +
                         OrderFileExtension(m_profile.FileType);
    const QString path = OrderFolder() + name;
    if (m_profile.FileType == OrderFileType::Text) {
        if (!WriteTextOrderFile(path, order.Lines,
                                SeparatorOfSetting(m_profile.SeparatorIndex, m_profile.SeparatorChar))) {
            m_hooks.Error(Tr("Σφάλμα κατά την εγγραφή του αρχείου"));
            return QString();
        }
        return name;
    }
    // The Excel writer reports failure by throwing, the text writer by returning false; both end
    // as an Error call and an empty name.
    try {
        WriteExcelOrderFile(path, order.Lines);
    } catch (const EWorkbookError &error) {
        m_hooks.Error(error.Text());
        return QString();
    }
    return name;
}

void TOrderDelivery::SendOrder(TOrderToSend &order)
{
    const QString name = BuildOrderFile(order);
    if (name.isEmpty())
        return;
    const QString path = OrderFolder() + name;
    switch (m_profile.Mode) {
    case OrderExportMode::Local: {
        if (!QFile::exists(path))
            return;
        if (!m_profile.EmailSend) {
            MarkSent(order);
            return;
        }
        // A subject "Order" and number 000042 give "Order #000042".
        const QString subject = m_profile.EmailSubject + QStringLiteral(" #") + order.No;
        const QStringList body{order.Comment};
        if (m_hooks.Mail(m_profile.EmailReceiver, subject, body, path, m_profile.EmailShow)) {
            MarkSent(order);
            DeleteFile(path);
        } else if (!m_profile.EmailShow) {
            // When the mail was shown for editing, a false result brings no warning.
            m_hooks.Warning(orderdelivery::SendFailedText());
        }
        return;
    }
    case OrderExportMode::Ftp:
        SendFileByFtp(order, name);
        return;
    // The link takes the order's id, not the file, yet a file that could not be built has already
    // ended the run above.
    case OrderExportMode::HeadOffice:
        if (m_hooks.SendToHeadOffice(order.Id))
            MarkSent(order);
        else
            m_hooks.Warning(orderdelivery::SendFailedText());
        return;
    default:
        return;
    }
}

void TOrderDelivery::SendFileByFtp(TOrderToSend &order, const QString &name)
{
    const QString path = OrderFolder() + name;
    if (!IsNonEmptyFile(path))
        return;
    switch (m_hooks.Upload(m_profile.Ftp, m_profile.FtpFolder, path, name)) {
    case TFtpUploadResult::Uploaded:
        MarkSent(order);
        DeleteFile(path);
        break;
    case TFtpUploadResult::UploadFailed:
        m_hooks.Warning(orderdelivery::SendFailedText());
        break;
    case TFtpUploadResult::ConnectFailed:
        m_hooks.Error(orderdelivery::Tr("Αποτυχία σύνδεσης με τον απομακρισμένο διακομιστή."));
        break;
    }
}

void TOrderDelivery::MarkSent(TOrderToSend &order)
{
    // Keeps the hook to open orders. With several category files the first upload raises the
    // status, so the later ones do not call the hook again.
    if (order.Status != 0)
        return;
    m_hooks.MarkSent();
    order.Status = 1;
}
