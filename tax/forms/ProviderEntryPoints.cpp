/*
 * Lets other parts of the program send documents, upload PDFs and request card payments without
 * handling the provider windows themselves. A send after a save goes through
 * SendSavedDocumentToProvider, which checks the computer and its settings, and then
 * SendDocumentToProvider, which builds the JSON in a details window that is never shown and sends
 * it through a send form. Payments use the same hidden details window. Links and PDFs are opened
 * through the one replaceable function held by ProviderDesktopOpener.
 */
#include "ProviderEntryPoints.h"

#include "ProviderDetailsFrm.h"
#include "ProviderSendFrm.h"

#include <tax/providers/ProviderDocumentExchange.h>
#include <tax/providers/ProviderFiles.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/text/debugtrace.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QListWidget>
#include <QLineEdit>
#include <QUrl>

#include <exception>

namespace {

QString ProviderEntryTr(const char *text)
{
    return QCoreApplication::translate("TProviderForm", text);
}

} // namespace

// Returns a reference to the single stored function, so an assignment to the result changes how
// later links and PDFs are opened throughout the program, until it is set back.
std::function<bool(const QUrl &url)> &ProviderDesktopOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Only a strictly valid http or https address with a host reaches the desktop. A local file path
// or a bare word returns false, so a text stored as a link cannot start another kind of program.
bool OpenProviderLink(const QString &url)
{
    const QUrl link(url.trimmed(), QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    if (!link.isValid() || link.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    return ProviderDesktopOpener()(link);
}

bool OpenProviderPdf(const QString &fileName)
{
    const QString path = ProviderInvoiceFile(fileName);
    // An empty path means the name was not accepted as an invoice file. The isFile test also turns
    // down a directory of that name.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return ProviderDesktopOpener()(QUrl::fromLocalFile(path));
}

TProviderSendResult SendDocumentToProvider(const QString &externalSystemId, qint32 rcId, qint32 rcPos,
                                           bool showOnFailure, qint32 sendMode, qint32 userId)
{
    TProviderSendResult result;
    if (sendMode < 1 || sendMode > 3)
        return result;
    QString json;
    qint32 transmissionType = 0;
    try {
        // The window exists only inside the try block, so the transmission type is copied out
        // before it is destroyed. Its constructor is covered by the catch as well.
        TProviderDetailsForm details;
        // Without a person to read it, the warning about missing values goes to the trace.
        if (!showOnFailure && details.Provider())
            details.Provider()->OnWarning = [](const QString &text) { AddDebugTrace(QStringLiteral("Provider"), text); };
        details.BuildDocumentJson(externalSystemId, rcId, rcPos, json);
        transmissionType = details.TransmissionType;
    } catch (const std::exception &error) {
        ShowMessageKind(ProviderEntryTr("Παρουσιάστηκε σφάλμα στη δημιουργία του ψηφιακού παραστατικού ") + QStringLiteral("\r\n")
                            + QString::fromUtf8(error.what()),
                        QString(), MessageIcon::Warning);
        // An empty json is the sign of failure for the test below, so whatever was written before
        // the exception is removed.
        json.clear();
    }
    if (json.isEmpty())
        return result;
    // Mode 3 ends the test at its first part, so no question appears.
    if (sendMode != 3
        && AskQuestion(ProviderEntryTr("Να αποσταλεί το παραστατικό στον Πάροχο;"), QString(), sendMode == 1 ? mrYes : mrNo)
               != mrYes)
        return result;

    TProviderSendForm form;
    form.SendDocument(externalSystemId, json.toUtf8(), userId, rcPos, rcId, transmissionType);
    // The results are read straight after the call, so SendDocument has to be finished when it
    // returns.
    const TProviderDocumentExchange &exchange = form.Exchange();
    result.QrCode = exchange.ResultQrCode;
    result.Uid = exchange.ResultUid;
    result.AuthenticationCode = exchange.ResultAuthenticationCode;
    // The mark alone decides on success. The other three results are copied before this test, so a
    // failed send still returns the authentication code.
    if (!exchange.ResultMark.isEmpty()) {
        result.Mark = exchange.ResultMark;
        if (transmissionType == 1 && exchange.PdfAutoOpen)
            OpenProviderPdf(exchange.FileName);
        return result;
    }
    form.MakeFailureDialog();
    // An authentication code without a mark is the same state for which the details window shows
    // its warning. The status turns red and the code is listed.
    if (!result.AuthenticationCode.isEmpty()) {
        form.StatusEdt->setText(ProviderEntryTr("Απώλεια"));
        QPalette palette = form.StatusEdt->palette();
        palette.setColor(QPalette::Text, Qt::red);
        form.StatusEdt->setPalette(palette);
        form.ErrorList->addItem(result.AuthenticationCode);
        form.ErrorPanel->setVisible(true);
    }
    // Without showOnFailure the dialog is prepared but not shown, and the caller has only the
    // returned texts to go by.
    if (showOnFailure)
        form.exec();
    return result;
}

TProviderSendResult SendSavedDocumentToProvider(const QString &externalSystemId, qint32 rcId, qint32 rcPos,
                                                bool showOnFailure, qint32 sendMode, qint32 userId)
{
    // The silent reasons come first, so a computer that does not send never sees the message about
    // missing settings.
    if (sendMode < 1 || sendMode > 3 || !ComputerMaySendToProvider())
        return {};
    const QString missing = ProviderMissingSettingsText();
    if (!missing.isEmpty()) {
        if (showOnFailure)
            ShowMessageKind(missing, QString(), MessageIcon::Warning);
        return {};
    }
    return SendDocumentToProvider(externalSystemId, rcId, rcPos, showOnFailure, sendMode, userId);
}

void ProviderUploadDocumentFile(const QString &name, qint32 rcId, qint32 rcPos)
{
    // The upload belongs to type 0 alone; for type 1 it is SendDocumentToProvider that opens the
    // provider's file.
    if (ProviderTransmissionType() != 0 || !ComputerMaySendToProvider())
        return;
    const QString missing = ProviderMissingPdfText(name);
    if (!missing.isEmpty()) {
        ShowMessageKind(missing, QString(), MessageIcon::Warning);
        return;
    }
    TProviderSendForm form;
    if (!form.UploadDocumentFile(name, rcId, rcPos))
        ShowMessageKind(ProviderEntryTr("Σφάλμα στο ανέβασμα του αρχείου στον Πάροχο"), QString(), MessageIcon::Warning);
}

void ProviderRequestPayment(const TProviderPaymentRec &payment, TResponseRec &response)
{
    response = TResponseRec();
    try {
        TProviderDetailsForm details;
        details.RequestPayment(payment, response);
    } catch (...) {
        // Making the details window can raise too, so it is inside the try. The second reset
        // removes fields that may have been filled before the exception.
        response = TResponseRec();
    }
}

bool ProviderRequestTillPayment(const QStringList &request, QString &signature, QString &clearText)
{
    signature.clear();
    clearText.clear();
    // The first eight entries are required, which makes the at calls below valid. The last three
    // are optional: value gives an empty text past the end, so a list of nine sets the terminal id
    // and leaves NspCode and InvoiceType empty.
    if (request.size() < 8)
        return false;
    TProviderPaymentRec payment;
    payment.InvoiceAA = request.at(0);
    payment.InvoiceIssueDate = request.at(1);
    payment.InvoiceSeries = request.at(2);
    payment.ExternalSystemId = request.at(3);
    payment.NetValue = request.at(4).toDouble();
    payment.PaymentAmount = request.at(5).toDouble();
    payment.TotalValue = request.at(6).toDouble();
    payment.VatAmount = request.at(7).toDouble();
    payment.IssuerVatNumber = GetCompanyAfm();
    payment.CompanyBranch = QString::number(GetCompanyBranchNo());
    payment.TerminalId = request.value(8);
    payment.NspCode = request.value(9);
    payment.InvoiceType = request.value(10);
    TResponseRec response;
    ProviderRequestPayment(payment, response);
    if (response.Signature.isEmpty() || response.Uid.isEmpty())
        return false;
    signature = response.Signature;
    clearText = response.SignatureClearText;
    return true;
}

// Catches only what derives from std::exception and reads its text as UTF-8, so Greek messages
// must be stored in that encoding.
void RunShowingErrors(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
}
