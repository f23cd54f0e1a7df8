/*
 * Connects the tax windows and senders to the rest of the program. RegisterTaxForms gives the
 * registry a factory for each window and fills the hooks of DocumentTransmission, through which
 * saved documents reach the tax platform, the provider and the PDF upload. The hooks translate
 * between the request and result types of the documents side and those of the senders, so the
 * documents code needs no knowledge of this one. It has to run before the first window is asked
 * for by name or a saved document is transmitted.
 */
#include "TaxForms.h"

#include "AccountAfmForm.h"
#include "AfmInfoForms.h"
#include "BranchInfoParamForm.h"
#include "CpvCodesForm.h"
#include "MyDataBooksForm.h"
#include "MyDataExpensesForm.h"
#include "MyDataFrm.h"
#include "MyDataPrm.h"
#include "MyDataSendFrm.h"
#include "MyDataService.h"
#include "MyfForm.h"
#include "MyfParamForm.h"
#include "ProviderEntryPoints.h"
#include "ProviderFrm.h"
#include "ProviderPrm.h"

#include <tax/mydata/MyDataSender.h>
#include <tax/mydata/MyDataTransmission.h>
#include <tax/providers/InvProvider.h>

#include <documents/model/DocumentTransmission.h>
#include <documents/model/IssuerIdentity.h>
#include <framework/login/LoginSession.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/text/debugtrace.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>

void RegisterTaxForms(TFormRegistry &registry)
{
    // A factory runs when its window is requested, not here, and makes the window without a
    // parent. The string is the key of the look-up: renaming a class must not change it unless
    // those who ask for it change too.
    registry.Register(QStringLiteral("TMYFForm"), [] { return new TMYFForm; });
    registry.Register(QStringLiteral("TMYFParamForm"), [] { return new TMYFParamForm; });
    registry.Register(QStringLiteral("TMyDataExpensesForm"), [] { return new TMyDataExpensesForm; });
    registry.Register(QStringLiteral("TMyDataIncomesForm"), [] { return new TMyDataIncomesForm; });
    registry.Register(QStringLiteral("TMyData2Form"), [] { return new TMyData2Form; });
    registry.Register(QStringLiteral("TAFMInfoParamForm"), [] { return new TAFMInfoParamForm; });
    registry.Register(QStringLiteral("TBranchInfoParamForm"), [] { return new TBranchInfoParamForm; });
    registry.Register(QStringLiteral("TCustomerAfmForm"), [] { return new TCustomerAfmForm; });
    registry.Register(QStringLiteral("TSupplierAFMForm"), [] { return new TSupplierAFMForm; });
    registry.Register(QStringLiteral("TCPVCodesForm"), [] { return new TCPVCodesForm; });
    registry.Register(QStringLiteral("TMyDataForm"), [] { return new TMyDataForm; });
    registry.Register(QStringLiteral("TMyDataServiceForm"), [] { return new TMyDataServiceForm; });
    registry.Register(QStringLiteral("TMyDataParamForm"), [] { return new TMyDataParamForm; });
    // The documents' send after a save: Text1 the QR address, Text2 the mark.
    DocumentTransmission().SendDocumentToMyData = [](const TTransmissionRequest &request) {
        // A document this computer sends goes without the issuer's tax number when
        // the company identity lacks it: told once for the document, logged when
        // nobody is there to read it.
        if (SendModeTransmits(request.Mode) && DataMod
            && MyDataPcAllowed(TMyDataSettings::Read().AllowedPcs, GetPCName()))
            WarnMissingIssuerTaxId(DataMod->IBTransaction, request.RcId, request.RcPos,
                                   [&request](const QString &text) {
                                       // ShowFailures tells whether somebody is at the screen: a
                                       // message box would hold up an unattended send, so the text
                                       // goes to the trace instead.
                                       if (request.ShowFailures)
                                           ShowMessageKind(text, QString(), MessageIcon::Warning);
                                       else
                                           AddDebugTrace(QStringLiteral("MyData"), text);
                                   });
        // Runs whatever the check above found, since a missing tax number is a warning and does
        // not stop the send. The sender gets the same Mode and does its own checks.
        const TMyDataSendOutcome outcome =
            SendSavedDocumentToMyData(request.RcId, request.RcPos, request.UserId, request.ShowFailures,
                                 request.Mode, MyDataProgramContext());
        // Filled by position: the address has to come first and the mark second.
        return TMyDataResult{outcome.QrUrl, outcome.Mark};
    };
    // The provider's send after a save and the upload of the printed PDF.
    DocumentTransmission().SendDocumentToProvider = [](const QString &key, const TTransmissionRequest &request) {
        // Unlike the hook above, this one also receives a key, which is passed on unchanged.
        const TProviderSendResult sent = SendSavedDocumentToProvider(key, request.RcId, request.RcPos,
                                                                     request.ShowFailures, request.Mode, request.UserId);
        // Also filled by position, so the order of these four values must follow the fields of
        // TProviderResult.
        return TProviderResult{sent.AuthenticationCode, sent.Uid, sent.QrCode, sent.Mark};
    };
    // The signatures match, so the function itself is the hook and no lambda is needed.
    DocumentTransmission().ProviderUploadDocumentFile = &ProviderUploadDocumentFile;
    // The provider windows make their provider from the registry (again without effect).
    RegisterInvProviders();
    registry.Register(QStringLiteral("TProviderForm"), [] { return new TProviderForm; });
    registry.Register(QStringLiteral("TProviderParamForm"), [] { return new TProviderParamForm; });
}
