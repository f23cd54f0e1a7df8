/*
 * Gives ERP connectors their shared ground: the parameter dataset of a back-office kind, neutral
 * answers for calls a connector does not override, and a helper that settles mixed Greek and Latin
 * words into one script. The constructor only prepares RDBData; LoadSettings binds the kind and
 * opens it. DataModuleCreate works on the datasets that exist when it runs, so a derived connector
 * has to create its own first.
 */
#include "RdbDM.h"

#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/settings/MainState.h>
#include <core/text/debugtrace.h>

TRemoteDbaseDM::TRemoteDbaseDM(int backOfficeKind, QObject *parent)
    : QObject(parent), m_backOfficeKind(backOfficeKind)
{
    RDBData = new TFIBDataSet(this);
    RDBData->setObjectName(QStringLiteral("RDBData"));
    RDBData->SetSelectSQL(QStringLiteral(
        "SELECT P2.*, P1.RP1_BARCODE FROM RDBPRM2 P2 LEFT JOIN RDBPRM1 P1 ON P1.RDB_ID = P2.RDB_ID "
        "WHERE P2.RDB_ID = :RDB_ID"));
    // The refresh selects by the row's own key, while the select above fetches all rows of one
    // kind. RP1_BARCODE comes from the joined table, so the insert and update statements leave it
    // out.
    RDBData->SetRefreshSQL(QStringLiteral("SELECT P2.*, P1.RP1_BARCODE FROM RDBPRM2 P2 LEFT JOIN RDBPRM1 P1 "
                                          "ON P1.RDB_ID = P2.RDB_ID WHERE P2.RP2_ID = :RP2_ID"));
    RDBData->SetInsertSQL(QStringLiteral(
        "INSERT INTO RDBPRM2 (RP2_ID, RDB_ID, RP2_ALIAS, RP2_PATH, RP2_AUTOINS, RP2_DATA1, RP2_DATA2, RP2_DATA3, "
        "RP2_DATA4, RP2_DATE1, RP2_DATE2, RP2_TIME1, RP2_AUTODEL1, RP2_AUTODEL2) VALUES (:RP2_ID, :RDB_ID, "
        ":RP2_ALIAS, :RP2_PATH, :RP2_AUTOINS, :RP2_DATA1, :RP2_DATA2, :RP2_DATA3, :RP2_DATA4, :RP2_DATE1, "
        ":RP2_DATE2, :RP2_TIME1, :RP2_AUTODEL1, :RP2_AUTODEL2)"));
    RDBData->SetModifySQL(QStringLiteral(
        "UPDATE RDBPRM2 SET RDB_ID = :RDB_ID, RP2_ALIAS = :RP2_ALIAS, RP2_PATH = :RP2_PATH, "
        "RP2_AUTOINS = :RP2_AUTOINS, RP2_DATA1 = :RP2_DATA1, RP2_DATA2 = :RP2_DATA2, RP2_DATA3 = :RP2_DATA3, "
        "RP2_DATA4 = :RP2_DATA4, RP2_DATE1 = :RP2_DATE1, RP2_DATE2 = :RP2_DATE2, RP2_TIME1 = :RP2_TIME1, "
        "RP2_AUTODEL1 = :RP2_AUTODEL1, RP2_AUTODEL2 = :RP2_AUTODEL2 WHERE RP2_ID = :OLD_RP2_ID"));
    RDBData->SetDeleteSQL(QStringLiteral("DELETE FROM RDBPRM2 WHERE RP2_ID = :OLD_RP2_ID"));
    RDBData->SetCachedUpdates(true);
}

TRemoteDbaseDM::~TRemoteDbaseDM() = default;

void TRemoteDbaseDM::DataModuleCreate()
{
    // The search covers child objects only, so a dataset made without this module as its parent or
    // ancestor is not reached.
    const auto dataSets = findChildren<TFIBDataSet *>();
    for (TFIBDataSet *dataSet : dataSets) {
        TParam *company = dataSet->Params().FindParam(QStringLiteral("COM_ID"));
        TParam *station = dataSet->Params().FindParam(QStringLiteral("WS_ID"));
        // A set with neither parameter keeps its state. RDBData, which selects by RDB_ID alone, is
        // therefore left to LoadSettings.
        if (!company && !station)
            continue;
        dataSet->Close();
        if (company)
            company->SetAsInteger(MainState().ComId);
        if (station)
            station->SetAsInteger(MainState().SiteNumber);
        dataSet->Open();
    }
}

void TRemoteDbaseDM::warn(const QString &text) const
{
    // metaObject() is virtual, so the trace carries the class name of the actual connector rather
    // than of this base.
    AddDebugTrace(QString::fromLatin1(metaObject()->className()), text);
    if (Warn)
        Warn(text);
}

void TRemoteDbaseDM::LoadSettings(bool &ok)
{
    // The base never turns this true; an override that calls it has to set ok itself once its link
    // is open.
    ok = false;
    RDBData->Close();
    RDBData->ParamByName(QStringLiteral("RDB_ID")).SetAsInteger(m_backOfficeKind);
    RDBData->Open();
}

void TRemoteDbaseDM::ImportItems(const QString &, int) {}
void TRemoteDbaseDM::ImportItemLinks(const QString &, int) {}
void TRemoteDbaseDM::ImportPrices(const QString &, int) {}
void TRemoteDbaseDM::ImportSupplierPrices(const QString &, int) {}
void TRemoteDbaseDM::ImportDocuments(const QString &, int) {}
void TRemoteDbaseDM::BeginDocumentExport(int) {}
void TRemoteDbaseDM::BeginPaymentExport(int) {}
int TRemoteDbaseDM::ExportCustomer(const TRemoteCustomerRecord &) { return 0; }
int TRemoteDbaseDM::ExportItem(const TRemoteItemRecord &) { return 0; }
// ok is not touched here, so a caller sees the value it passed in when the connector does not
// override this call.
void TRemoteDbaseDM::ExportStockLine(const QString &, const QString &, const QDateTime &, double, double, double,
                                     int, int, bool &)
{
}
void TRemoteDbaseDM::ExportDocumentLine(const DocumentLine &, bool &) {}
void TRemoteDbaseDM::ExportPayment(const Payment &, bool &) {}
void TRemoteDbaseDM::ImportCustomers(const QString &, int) {}
void TRemoteDbaseDM::ImportSuppliers(const QString &, int) {}
int TRemoteDbaseDM::ExportPeriod(const QDateTime &, const QDateTime &) { return 0; }

bool TRemoteDbaseDM::PrepareExportRun(QString &error)
{
    // The call is virtual: a connector that overrides only ExportRunError already makes this step
    // fail with its own words.
    error = ExportRunError();
    return error.isEmpty();
}

// Works word by word in two passes: the first looks for letters that exist in one script only, the
// second swaps the look-alikes. Only the blank ends a word; tabs and punctuation belong to it.
QString TRemoteDbaseDM::ToLookAlikeScript(const QString &text)
{
    static const QString latinOnly = QStringLiteral("CDFGJLQRUVWabcdefghijklmnpqrstuvwxyz");
    static const QString greekOnly =
        QStringLiteral("ΓΔΘΛΞΠΣΦΨΩαβγδεζηθικλμνξοπρσςτυφχψωΆΈΉΊΌΎΏάέήίόύώΪΫϊϋ");
    // The two twin strings are paired by position, so a letter added to one needs its partner at
    // the same index in the other. Index 10, for example, pairs Greek Ρ with Latin P.
    static const QString greekTwins = QStringLiteral("ΑΒΕΖΗΙΚΜΝΟΡΤΥΧο");
    static const QString latinTwins = QStringLiteral("ABEZHIKMNOPTYXo");
    QString result = text;
    qsizetype start = 0;
    while (start < result.size()) {
        if (result.at(start) == u' ') {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < result.size() && result.at(end) != u' ')
            ++end;
        bool hasLatin = false;
        bool hasGreek = false;
        for (qsizetype i = start; i < end; ++i) {
            hasLatin = hasLatin || latinOnly.contains(result.at(i));
            hasGreek = hasGreek || greekOnly.contains(result.at(i));
        }
        // With D in the word, a Greek Κ turns into Latin K. With Γ in it, or with no deciding
        // letter at all as in ABE, Latin letters turn Greek; a word holding deciding letters of
        // both scripts also goes Greek.
        const QString &from = hasLatin && !hasGreek ? greekTwins : latinTwins;
        const QString &to = hasLatin && !hasGreek ? latinTwins : greekTwins;
        for (qsizetype i = start; i < end; ++i) {
            const qsizetype at = from.indexOf(result.at(i));
            if (at >= 0)
                result[i] = to.at(at);
        }
        start = end;
    }
    return result;
}
