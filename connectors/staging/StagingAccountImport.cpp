/*
 * Brings suppliers (type 1) and customers (type 2) from the staging source into ACCOUNT, with
 * their categories in ACCOUNTFEATURE. Both imports share one routine, which hangs handlers on the
 * connector and then starts its reads; the connector fills a record and calls the handler for it.
 * Categories are read before accounts, because an account stores the ids of its categories and
 * looks them up by code. Rows are inserted if new, updated if changed and otherwise left alone,
 * and a row that cannot be written is reported by its code.
 */
#include "StagingExchange.h"

#include "ZeuxiDM.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

namespace {

// Uses the translation context of the form TRefreshItemZForm, so these messages share its
// translations.
QString trAccount(const char *text)
{
    return QCoreApplication::translate("TRefreshItemZForm", text);
}

} // namespace

bool TStagingExchange::RunSupplierImport()
{
    // Suppliers count from 20: 20 read, 21 inserted, 22 updated, 29 failed.
    Counter[20] = Counter[21] = Counter[22] = Counter[29] = 0;
    return runAccountImport(1);
}

bool TStagingExchange::RunCustomerImport()
{
    return runAccountImport(2);
}

// Returns false at once without a connector. Otherwise the result is that of guarded(), which runs
// the reads under the given label. The handlers have to be set before the first read.
bool TStagingExchange::runAccountImport(int accountType)
{
    TZeuxiRemoteDbaseDM *connector = staging();
    if (!connector)
        return false;
    // The conditional below picks the handler member itself, so only the one for this account type
    // is replaced.
    const bool customers = accountType == 2;
    (customers ? connector->OnCustomer : connector->OnSupplier) = [this, accountType](TRemoteDbaseDM &) {
        handleAccount(accountType);
    };
    // The same handler serves all the category tables; the record's TableNo tells them apart.
    for (auto &handler : customers ? connector->OnCustomerFeature : connector->OnSupplierFeature)
        handler = [this, accountType](TRemoteDbaseDM &) { handleAccountFeature(accountType); };
    setReadDone();
    return guarded(customers ? QStringLiteral("Customer import") : QStringLiteral("Supplier import"), [&] {
        if (!m_transaction.isActive())
            m_transaction.start();
        const QString prefix = trAccount("Ενημέρωση - ");
        // The numbers are the AF_TBNO values and also the places of the AF1_ID to AF8_ID columns:
        // District is 3, so its id goes to AF3_ID. They must agree with the order of the codes in
        // handleAccount.
        const std::pair<const char *, int> tables[] = {{"City", 1},       {"Country", 5},   {"District", 3},
                                                       {"Group", 6},      {"PostalCode", 2}, {"Proffesion", 8},
                                                       {"Region", 4},     {"TaxOffice", 7}};
        for (const auto &[name, tableNo] : tables) {
            // Progress messages are shown for customers only; the supplier import runs without
            // them.
            if (customers)
                progress(prefix + QString::fromLatin1(name));
            connector->ReadAccountFeatures(accountType, tableNo);
        }
        if (customers) {
            progress(prefix + QStringLiteral("Customer"));
            connector->ReadCustomers();
        } else {
            connector->ReadSuppliers();
        }
    });
}

// Adds or renames one category. It is identified by table number, account type and code together,
// so the same code may stand in several tables.
void TStagingExchange::handleAccountFeature(int accountType)
{
    TZeuxiRemoteDbaseDM *connector = staging();
    const TZAccountFeatureRec &rec = accountType == 1 ? connector->SupplierFeatureRec : connector->CustomerFeatureRec;
    const std::optional<QVariantList> row = firstRow(
        QStringLiteral("SELECT AF_DESC FROM ACCOUNTFEATURE WHERE AF_TBNO=:AF_TBNO AND ACC_TYPE=:ACC_TYPE AND "
                       "AF_CODE=:AF_CODE "),
        {{QStringLiteral("AF_TBNO"), rec.TableNo},
         {QStringLiteral("ACC_TYPE"), rec.AccountType},
         {QStringLiteral("AF_CODE"), rec.Code}});
    const bool found = row.has_value();
    // A NULL description reads as an empty string, so it counts as equal to an empty one from the
    // source and causes no update.
    const QString stored = found ? row->at(0).toString() : QString();
    const QVariantMap values{{QStringLiteral("AF_TBNO"), rec.TableNo},
                             {QStringLiteral("ACC_TYPE"), rec.AccountType},
                             {QStringLiteral("AF_CODE"), rec.Code},
                             {QStringLiteral("AF_DESC"), rec.Description}};
    if (!found) {
        if (!write(QStringLiteral("INSERT INTO ACCOUNTFEATURE (AF_ID, AF_TBNO, ACC_TYPE, AF_CODE, AF_DESC) VALUES "
                                  "(GEN_ID(ACCOUNTFEATURE_SEQ, 1), :AF_TBNO, :ACC_TYPE, :AF_CODE, :AF_DESC) "),
                   values))
            AddError(rec.Code, trAccount("Σφάλμα κατά την εισαγωγή κατηγορίας (") + rec.Description + u')');
    } else if (stored != rec.Description) {
        // Reached only when the description differs, so a repeated import writes nothing for
        // unchanged categories.
        if (!write(QStringLiteral("UPDATE ACCOUNTFEATURE SET AF_DESC=:AF_DESC WHERE AF_TBNO=:AF_TBNO AND "
                                  "ACC_TYPE=:ACC_TYPE AND AF_CODE=:AF_CODE "),
                   values))
            AddError(rec.Code, trAccount("Σφάλμα κατά την ανανέωση κατηγορίας (") + rec.Description + u')');
    }
}

// Stores one account, identified by code and type together, in three steps: read the stored row,
// turn the eight category codes into ids, then insert or compare and update.
void TStagingExchange::handleAccount(int accountType)
{
    TZeuxiRemoteDbaseDM *connector = staging();
    // Not const, because the ids found below are written back into the record.
    TZAccountRec &rec = accountType == 1 ? connector->SupplierRec : connector->CustomerRec;
    // The counters are offsets from this base: +0 read, +1 inserted, +2 updated, +9 failed. A
    // changed customer thus raises 30 and 32.
    const int base = accountType == 1 ? 20 : 30;
    ++Counter[size_t(base)];

    // The comparison further down reads these columns by position: 0 to 7 name to second phone, 8
    // to 15 the category ids, 16 mobile, 17 e-mail. A column added in the middle shifts them all.
    const std::optional<QVariantList> found = firstRow(
        QStringLiteral("SELECT ACC_NAME, ACC_DNAME, ACC_AFM, ACC_VATFLAG, ACC_ADDR1, ACC_ADDR2, ACC_PHONE1, ACC_PHONE2, "
                       "AF1_ID, AF2_ID, AF3_ID, AF4_ID, AF5_ID, AF6_ID, AF7_ID, AF8_ID, ACC_MOBILE, ACC_EMAIL FROM ACCOUNT "
                       "WHERE ACC_CODE=:ACC_CODE AND ACC_TYPE=:ACC_TYPE"),
        {{QStringLiteral("ACC_CODE"), rec.Code}, {QStringLiteral("ACC_TYPE"), accountType}});
    const bool exists = found.has_value();
    const QVariantList stored = found.value_or(QVariantList());

    // Index plus one is the table number, so the order matters: GroupCode at index 5 is looked up
    // in table 6.
    const QString codes[8] = {rec.City,    rec.PostalCode, rec.District, rec.Region,
                              rec.Country, rec.GroupCode,  rec.TOCode,   rec.Proffession};
    // One query serves all eight lookups with new parameters; it is closed after each so that it
    // can be executed again.
    fb::Query &feature = query(QStringLiteral(
        "SELECT AF_ID FROM ACCOUNTFEATURE WHERE AF_TBNO=:AF_TBNO AND ACC_TYPE=:ACC_TYPE AND AF_CODE=:AF_CODE "));
    for (int i = 0; i < 8; ++i) {
        feature.setParam(QStringLiteral("AF_TBNO"), i + 1);
        feature.setParam(QStringLiteral("ACC_TYPE"), accountType);
        feature.setParam(QStringLiteral("AF_CODE"), codes[i]);
        feature.execute();
        // A code with no category row leaves the id empty, and the account is still stored.
        rec.AF_ID[i] = feature.next() && !feature.isNull(0) ? std::optional<int>(int(feature.asInt64(0))) : std::nullopt;
        feature.close();
    }

    // An empty id becomes an empty QVariant, which is bound as NULL rather than 0.
    const auto idValue = [](const std::optional<int> &id) { return id ? QVariant(*id) : QVariant(); };
    QVariantMap values{{QStringLiteral("ACC_CODE"), rec.Code},       {QStringLiteral("ACC_TYPE"), accountType},
                       {QStringLiteral("ACC_NAME"), rec.Name},       {QStringLiteral("ACC_DNAME"), rec.AlternativeName},
                       {QStringLiteral("ACC_AFM"), rec.TaxRegNum},   {QStringLiteral("ACC_VATFLAG"), rec.VatFlag},
                       {QStringLiteral("ACC_ADDR1"), rec.Address1},  {QStringLiteral("ACC_ADDR2"), rec.Address2},
                       {QStringLiteral("ACC_PHONE1"), rec.Telephone1}, {QStringLiteral("ACC_PHONE2"), rec.Telephone2},
                       {QStringLiteral("ACC_MOBILE"), rec.Mobile},   {QStringLiteral("ACC_EMAIL"), rec.Email}};
    for (int i = 0; i < 8; ++i)
        values.insert(QStringLiteral("AF%1_ID").arg(i + 1), idValue(rec.AF_ID[i]));

    const bool supplier = accountType == 1;
    if (!exists) {
        if (write(QStringLiteral(
                      "INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_TYPE, ACC_NAME, ACC_DNAME, ACC_AFM, ACC_VATFLAG, "
                      "ACC_ADDR1, ACC_ADDR2, ACC_PHONE1, ACC_PHONE2, AF1_ID, AF2_ID, AF3_ID, AF4_ID, AF5_ID, "
                      "ACC_MOBILE, ACC_EMAIL, AF6_ID, AF7_ID, AF8_ID) VALUES (GEN_ID(ACCOUNT_SEQ, 1), :ACC_CODE, "
                      ":ACC_TYPE, :ACC_NAME, :ACC_DNAME, :ACC_AFM, :ACC_VATFLAG, :ACC_ADDR1, :ACC_ADDR2, :ACC_PHONE1, "
                      ":ACC_PHONE2, :AF1_ID, :AF2_ID, :AF3_ID, :AF4_ID, :AF5_ID, :ACC_MOBILE, :ACC_EMAIL, :AF6_ID, "
                      ":AF7_ID, :AF8_ID)"),
                  values)) {
            ++Counter[size_t(base + 1)];
        } else {
            AddError(rec.Code, (supplier ? trAccount("Σφάλμα κατά την εισαγωγή προμηθευτή (")
                                         : trAccount("Σφάλμα κατά την εισαγωγή πελάτη ("))
                                   + rec.Name + u')');
            ++Counter[size_t(base + 9)];
        }
        // A new account ends here. The comparison below needs the stored row, and the list is
        // empty without one.
        counters();
        return;
    }

    // NULL turns into a null QString, which Qt treats as equal to an empty one, so missing text on
    // either side is no difference.
    const auto text = [&](int i) { return stored.at(i).isNull() ? QString() : stored.at(i).toString(); };
    const auto id = [&](int i) {
        return stored.at(i).isNull() ? std::nullopt : std::optional<int>(stored.at(i).toInt());
    };
    // A stored NULL flag converts to 0 and so equals a VatFlag of 0.
    bool differs = text(0) != rec.Name || text(1) != rec.AlternativeName || text(2) != rec.TaxRegNum
                   || stored.at(3).toInt() != rec.VatFlag || text(4) != rec.Address1 || text(5) != rec.Address2
                   || text(6) != rec.Telephone1 || text(7) != rec.Telephone2;
    // Stops at the first difference. Two empty ids are equal and an empty one differs from any
    // number; for i = 2 column 10, AF3_ID, is held against the district's id.
    for (int i = 0; i < 8 && !differs; ++i)
        differs = id(8 + i) != rec.AF_ID[i];
    differs = differs || text(16) != rec.Mobile || text(17) != rec.Email;
    // An unchanged account raises only the read counter, and its row is not touched.
    if (differs) {
        if (write(QStringLiteral(
                      "UPDATE ACCOUNT SET ACC_NAME =:ACC_NAME, ACC_DNAME =:ACC_DNAME, ACC_AFM =:ACC_AFM, "
                      "ACC_VATFLAG =:ACC_VATFLAG, ACC_ADDR1 =:ACC_ADDR1, ACC_ADDR2 =:ACC_ADDR2, ACC_PHONE1 =:ACC_PHONE1, "
                      "ACC_PHONE2 =:ACC_PHONE2, AF1_ID =:AF1_ID, AF2_ID =:AF2_ID, AF3_ID =:AF3_ID, AF4_ID =:AF4_ID, "
                      "AF5_ID =:AF5_ID, ACC_MOBILE =:ACC_MOBILE, ACC_EMAIL =:ACC_EMAIL, AF6_ID =:AF6_ID, "
                      "AF7_ID =:AF7_ID, AF8_ID =:AF8_ID WHERE ACC_CODE=:ACC_CODE AND ACC_TYPE=:ACC_TYPE"),
                  values)) {
            ++Counter[size_t(base + 2)];
        } else {
            // The failure is recorded and the import goes on with the next account.
            AddError(rec.Code, (supplier ? trAccount("Σφάλμα κατά την ανανέωση προμηθευτή (")
                                         : trAccount("Σφάλμα κατά την ανανέωση πελάτη ("))
                                   + rec.Name + u')');
            ++Counter[size_t(base + 9)];
        }
    }
    counters();
}
