/*
 * Gives tests saved documents in a database and a stub to send them to. SetUp builds on the
 * database of DataModTest, starts the HTTPS stub, writes the company and connection settings to
 * APPINFO and adds the cash desk and accounts. The static helpers then insert series, items,
 * documents, lines and payments directly by SQL; these rows refer to each other by id, so a series
 * or item goes in before what uses it. The helpers share the global DataMod and its IBTransaction,
 * which is left active after each of them. RetailInvoice, RetailUid and Accepted supply the
 * matching XML and uid for the stub's answers.
 */
#pragma once

#include <testsupport/net/httpsstub.h>

#include <tax/mydata/MyDataSender.h>
#include <tax/mydata/ResponseXML.h>

#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>

#include <QDate>
#include <QFile>
#include <QString>
#include <QVariant>

#include <memory>

// Saved documents of the platform's kinds on a private database, and the platform
// itself as an HTTPS stub on loopback. The company is 094000000 (GR, branch 0);
// account 900 is a customer with a VAT number, 901 a customer without one, 902 a
// supplier; item n has the price row n; every document is on cash desk position 1
// of the local branch.
class MyDataDocumentsTest : public DataModTest
{
protected:
    static void SetUpTestSuite()
    {
        // The member is static and shared by the suites derived from this class, so the first
        // suite makes the authority and later ones reuse it.
        if (!certificates)
            certificates = std::make_unique<TTestCertificates>(QStringLiteral("Hestova Test CA"));
    }

    void SetUp() override
    {
        // The base comes first because the helpers below need DataMod and its open database.
        DataModTest::SetUp();
        ASSERT_TRUE(certificates->IsValid());
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates->CaFile()));
        stub = std::make_unique<THttpsStub>(*certificates);
        // The values contain Greek text in UTF-8 and are therefore read with fromUtf8; the keys
        // are plain ASCII.
        for (const auto &[key, value] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"COMPANY_AFM", "094000000"},
                 {"COMPANY_COUNTRY", "GR"},
                 {"COMPANY_BRANCHNO", "0"},
                 {"COMPANY_BRANCHNAME", "Κεντρικό"},
                 {"COMPANY_ADDRESS", "Ερμού"},
                 {"COMPANY_ADDRESSNO", "10"},
                 {"COMPANY_ZIPCODE", "10563"},
                 {"COMPANY_CITY", "Αθήνα"}})
            setAppInfo(QLatin1String(key), QString::fromUtf8(value));
        // The stub must exist by now, since its address is what is stored here.
        setAppInfo(QStringLiteral("MYDATA_URL"), stub->Url(QStringLiteral("myDATA/")));
        setAppInfo(QStringLiteral("MYDATA_USERNAME"), QStringLiteral("user-7"));
        // The key passes through StoredKey first, so the row holds the form that function gives
        // and not the literal.
        setAppInfo(QStringLiteral("MYDATA_KEY"), TMyDataSettings::StoredKey(QStringLiteral("key-secret-42")));
        // This setting goes into the PRM_DATA column, unlike the ones above, which go into
        // PRM_VALUE.
        setAppInfoData(QStringLiteral("MYDATAPC"), QStringLiteral("POS1"));
        // addPayment books its rows on payment mode 1. The mode gets code 3 here, and the next
        // statement makes sure that code has a row of its own, whether or not the database already
        // holds one.
        exec(QStringLiteral("UPDATE PAYMODE SET PMT_CODE = '3' WHERE PM_ID = 1"));
        exec(QStringLiteral("UPDATE OR INSERT INTO MYDATA_PAYMENTS (PMT_CODE, PMT_NAME) VALUES ('3', "
                            "'Μετρητά') MATCHING (PMT_CODE)"));
        // Cash desk position 1 is the position that addDocument, addLine and addPayment write into
        // their rows.
        exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_POS, BR_ID) VALUES (1, 1, 1)"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, CN_CODE, ACC_ADDR1, "
                            "ACC_ADDR1NO, ACC_ZIP, ACC_CITY) VALUES (900, 'C900', 'Πελάτης Α.Ε.', 1, '800000001', "
                            "'GR', 'Πατησίων', '5', '11251', 'Αθήνα')"));
        // The VAT number and country columns are left out and so are not filled for this customer.
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) "
                            "VALUES (901, 'C901', 'Πελάτης λιανικής', 1)"));
        // Account type 2 marks the supplier; the two customers above have type 1.
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, CN_CODE) "
                            "VALUES (902, 'S902', 'Προμηθευτής Ο.Ε.', 2, '800000002', 'GR')"));
    }

    // Undoes SetUp in reverse order. The base goes last because it set up the database the rest
    // was built on.
    void TearDown() override
    {
        stub.reset();
        qunsetenv("HESTOVA_HTTPS_CA_FILE");
        DataModTest::TearDown();
    }

    // Runs one statement and starts the transaction again if it is no longer active afterwards, so
    // that the next helper or query can use it at once.
    static void exec(const QString &sql)
    {
        DataMod->ExecSQL(sql, true);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }

    // The column name is put into the SQL text because a column cannot be a bound parameter. Key
    // and value are bound, so quotes in them need no escaping. UPDATE OR INSERT lets a test
    // overwrite a setting made in SetUp, and commitRetaining makes the row visible to other
    // connections while the transaction stays active.
    static void setAppInfo(const QString &key, const QString &value, const char *column = "PRM_VALUE")
    {
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, %1) VALUES (:NAME, :VALUE) "
                                       "MATCHING (PRM_NAME)")
                            .arg(QLatin1String(column)));
        query.setParam(QStringLiteral("NAME"), key);
        query.setParam(QStringLiteral("VALUE"), value);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }
    static void setAppInfoData(const QString &key, const QString &value) { setAppInfo(key, value, "PRM_DATA"); }

    // A series of document kind dkId (22 a purchase invoice, 0 a retail receipt).
    static void addSeries(int id, const QString &code, const QString &invoiceType, int dkId = 0,
                          const QString &deliveryNote = QStringLiteral("F"), const QString &classType = QStringLiteral("E3_561_003"),
                          const QString &classCategory = QStringLiteral("category1_1"),
                          const QString &classType1 = QStringLiteral("VAT_361"), const QString &exemption = QString())
    {
        // The texts are pasted between single quotes, so they must not contain one. An empty
        // invoiceType or exemption is written as NULL and not as an empty string. The code also
        // serves as the description, since %2 appears twice, and the send mode is fixed at 3.
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, INV_CODE, DS_DELIVERYNOTE, "
                            "CLT_CODE, CLS_CODE, CLT_CODE1, VEX_CODE, DS_SENDMODE) VALUES (%1, '%2', '%2', %3, %4, "
                            "'%5', '%6', '%7', '%8', %9, 3)")
                 .arg(id)
                 .arg(code)
                 .arg(dkId)
                 .arg(invoiceType.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + invoiceType + QLatin1Char('\''))
                 .arg(deliveryNote, classType, classCategory, classType1,
                      exemption.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + exemption + QLatin1Char('\'')));
    }

    // An item with its price row (same id); taxType and itemType 4 make a tax item.
    static void addItem(int id, const QString &fee = QString(), int taxType = 0, int itemType = 0,
                        const QString &classCategory = QString(), const QString &classType = QString())
    {
        // Gives a quoted SQL text, or NULL for an empty string, so an optional column stays unset
        // instead of holding ''.
        const auto text = [](const QString &v) {
            return v.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + v + QLatin1Char('\'');
        };
        // The code and both descriptions are made from the id: item 2 becomes I2 and Είδος 2.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, FCT_CODE, IT_TAXTYPE, "
                            "CLS_CODE, CLT_CODE) VALUES (%1, 'I%1', 'Είδος %1', 'Είδος %1', 1, %2, %3, %4, %5, %6)")
                 .arg(id)
                 .arg(itemType)
                 .arg(text(fee))
                 .arg(taxType)
                 .arg(text(classCategory), text(classType)));
        // Sales lines point to a price row and not to an item. With equal ids, addLine can take
        // the item number for both.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE) VALUES (%1, %1, 'B%1', 1)")
                 .arg(id));
    }

    // A document at position 1; net and VAT go to the first totals.
    static void addDocument(int rcId, int seriesId, const QString &number, int account, const QDate &date, double net,
                            double vat, const QString &barcode = QString())
    {
        // The document value is the gross amount, net plus VAT: 15.00 and 3.05 give 18.05. Net and
        // VAT go into the first pair of totals even when the lines have several rates. Amounts are
        // written with two decimals and a point, as SQL needs them, and an empty barcode becomes
        // NULL.
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_OPERATOR, RC_STATE, RC_VALUE, RC_TOTNV1, RC_TOTFV1, RC_VATFLAG, PA_ID, RC_BARCODE) "
                            "VALUES (%1, 1, '%2', '09:30:00', 0, %3, '%4', %5, 1, 0, %6, %7, %8, 1, 1, %9)")
                 .arg(rcId)
                 .arg(date.toString(Qt::ISODate))
                 .arg(seriesId)
                 .arg(number)
                 .arg(account)
                 .arg(net + vat, 0, 'f', 2)
                 .arg(net, 0, 'f', 2)
                 .arg(vat, 0, 'f', 2)
                 .arg(barcode.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + barcode + QLatin1Char('\'')));
    }

    // The rate is stored, but the VAT amount is not: it shows only as the difference between
    // IS_VALUE and IS_NETVALUE. A net of 10.00 with 2.40 VAT is saved as 10.00 and 12.40 with rate
    // 24. The parameter item is the id of the price row, and the account is 900 whatever account
    // the document has.
    static void addLine(int isId, int rcId, int item, double rate, double net, double vat, int kind = 0,
                        double quantity = 1)
    {
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_NETVALUE, IS_VALUE, "
                            "VAT_DATA, IS_DATE, IS_TIME, ACC_ID) VALUES (%1, %2, 1, %3, %4, %5, %6, %7, %8, "
                            "CURRENT_DATE, '09:30:00', 900)")
                 .arg(isId)
                 .arg(rcId)
                 .arg(kind)
                 .arg(item)
                 .arg(quantity)
                 .arg(net, 0, 'f', 2)
                 .arg(net + vat, 0, 'f', 2)
                 .arg(rate));
    }

    // Books the amount on payment mode 1, which SetUp gave code 3. As in addLine, the account is
    // fixed at 900.
    static void addPayment(int ptId, int rcId, double amount)
    {
        exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                            "VALUES (%1, %2, 1, 41, 1, %3, CURRENT_DATE, '09:30:00', 900)")
                 .arg(ptId)
                 .arg(rcId)
                 .arg(amount, 0, 'f', 2));
    }

    // A retail receipt "11.1" (series 101) of 10.00 at 24 % and 5.00 at 13 %, paid in cash.
    void addRetailReceipt(int rcId, int account = 901)
    {
        // The series and items are added only if they are not there yet, so a test can call this
        // several times with different ids without inserting a duplicate key.
        if (!fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT 1 FROM DOCSERIES WHERE DS_ID = 101")).isValid())
            addSeries(101, QStringLiteral("ΑΛΠ"), QStringLiteral("11.1"));
        if (!fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT 1 FROM ITEM WHERE IT_ID = 1")).isValid()) {
            addItem(1);
            addItem(2);
        }
        // The totals must agree with the rows below: 10.00 at 24 % gives 2.40 and 5.00 at 13 %
        // gives 0.65, together 3.05 VAT on 15.00 net, and so a payment of 18.05.
        addDocument(rcId, 101, QString::number(rcId), account, QDate::currentDate(), 15.0, 3.05);
        addLine(rcId * 10 + 1, rcId, 1, 24, 10.0, 2.40);
        addLine(rcId * 10 + 2, rcId, 2, 13, 5.0, 0.65);
        // The payment takes the id of the receipt, so a further payment in the same test needs
        // another one.
        addPayment(rcId, rcId, 18.05);
    }

    // The invoice of the fixture's retail receipt rcId as far as the platform's uid
    // reads it (issuer, series, number, date, type).
    static QByteArray RetailInvoice(int rcId)
    {
        // Issuer, branch, series, number, date and type must stay equal to what SetUp and
        // addRetailReceipt store. A change in one of them alone alters the uid, and it would no
        // longer match the saved receipt.
        return QStringLiteral("<InvoicesDoc><invoice><issuer><vatNumber>094000000</vatNumber><country>GR</country>"
                              "<branch>0</branch></issuer><invoiceHeader><series>ΑΛΠ</series><aa>%1</aa>"
                              "<issueDate>%2</issueDate><invoiceType>11.1</invoiceType></invoiceHeader></invoice>"
                              "</InvoicesDoc>")
            .arg(rcId)
            .arg(QDate::currentDate().toString(Qt::ISODate))
            .toUtf8();
    }
    // The uid the platform gives the fixture's retail receipt rcId.
    static QString RetailUid(int rcId) { return TResponseXML::SentInvoiceUids(RetailInvoice(rcId)).value(0); }

    // What the platform answers to an accepted document.
    static std::string Accepted(const QString &mark, const QString &uid = QStringLiteral("UID1"),
                                const QString &qr = QStringLiteral("https://example.test/qr?m=1"))
    {
        // The numbers follow the order of the arguments, not their place in the text, so %2 comes
        // before %1. One arg call fills all three in a single pass, so a percent sign in the QR
        // address is not taken for a placeholder. The texts go in unescaped; an ampersand has to
        // be passed as &amp;.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><ResponseDoc><response><index>1</index>"
                              "<invoiceUid>%2</invoiceUid><invoiceMark>%1</invoiceMark><qrUrl>%3</qrUrl>"
                              "<statusCode>Success</statusCode></response></ResponseDoc>")
            .arg(mark, uid, qr)
            .toStdString();
    }


    // A second connection that holds the MYDATA row of a document while it lives.
    class TRowHolder
    {
    public:
        // Setting MY_TIME to itself changes no data, but the uncommitted update keeps other
        // transactions from updating the row. It needs a connection and transaction of its own,
        // since an update within the same transaction would not conflict. The row must already be
        // committed, or this connection does not see it and holds nothing.
        TRowHolder(const QString &path, int rcId)
        {
            m_connection.setDatabaseName(path);
            m_connection.setParams(DataMod->IBase.params());
            m_connection.open();
            m_transaction.start();
            fb::Query hold(&m_transaction,
                           QStringLiteral("UPDATE MYDATA SET MY_TIME = MY_TIME WHERE RC_ID = %1").arg(rcId));
            hold.execute();
        }
        // The rollback releases the row without leaving a trace, and has to come before the
        // connection closes.
        ~TRowHolder()
        {
            m_transaction.rollback();
            m_connection.close();
        }

    private:
        // The connection is declared first because the transaction is built with its address;
        // members are destroyed in reverse, so the transaction also goes first.
        fb::Connection m_connection;
        fb::Transaction m_transaction{&m_connection};
    };
    // The pointer lets a test choose when to free the row: resetting it ends the hold before the
    // test is over.
    std::unique_ptr<TRowHolder> holdMyDataRow(int rcId) { return std::make_unique<TRowHolder>(db.path(), rcId); }

    // Counts the recorded requests whose target contains the given text. The method is not looked
    // at, so a GET counts too, and the text should be one that no other operation's target
    // contains.
    int postsTo(const char *operation) const
    {
        int count = 0;
        for (const THttpsStub::Request &request : stub->Requests())
            if (request.target.find(operation) != std::string::npos)
                ++count;
        return count;
    }

    // Being inline, the member is defined here in the header and needs no definition in a source
    // file.
    static inline std::unique_ptr<TTestCertificates> certificates;
    std::unique_ptr<THttpsStub> stub;
};
