#pragma once

#include "hostspy.h"
#include <testsupport/devices/possettings.h>

#include "pos/window/RetailKeyboard.h"
#include "pos/window/TRetailDBForm.h"
#include "pos/window/TRetailLineData.h"

#include "pos/engine/T_Retail.h"

#include "devices/drivers/fiscal/testdevice/TTestPosDM.h"

#include "core/data/AppInfo.h"
#include "core/data/DataMod.h"
#include "core/data/field.h"
#include "core/data/memdata.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"
#include "core/settings/MainState.h"
#include "core/ui/MessageAnswerer.h"
#include "testsupport/datamodfixture.h"

#include <QDateTime>
#include <QTest>

#include <memory>
#include <utility>

// The sales window on a site database of the template: this station's group, a
// VAT category "A" of 24%, a retail series 50 behind the transaction type 1 and
// two items, the test fiscal driver and every message box recorded.
namespace poswindowtest {

using R = RetailRequest;
using S = RetailState;

inline void Exec(const QString &sql, const QVariantMap &params = {})
{
    fb::Query query(&DataMod->IBTransaction, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

inline QVariant Value(const QString &sql, const QVariantMap &params = {})
{
    DataMod->IBTransaction.commitRetaining();
    return fb::SelectValue(DataMod->IBTransaction, sql, params);
}

inline int Count(const QString &table)
{
    return Value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Site 1 with a VAT category "A" of 24%, a retail series 50 ("ΑΛΠ", automatic
// numbering) behind the transaction type 1 and its cash desk.
inline void AddRetailStation()
{
    MainState().SiteNumber = 1;
    SetAppInfoInt(QStringLiteral("SERIALID"), 1);
    Exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, 'A', 24, 24, 1)"));
    Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, DS_PRINTMODE, "
                        "REC_VERSION) VALUES (50, 'ΑΛΠ', 'Απόδειξη', 0, 'T', 5, 4, 1)"));
    Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                        "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                        "VALUES (1, 1, 'Λιανική', 'T', 50, 0, 'F', 0, 'F', 1)"));
    Exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (1, 1, 'Ταμείο 1', 1)"));
}

// The item codes the window's sale-line list shows, in order.
inline QStringList ShownLineCodes(const TRetailDBForm &form)
{
    QStringList out;
    TdxMemData &sales = form.Lines().SalesMDS();
    const TField &barcode = sales.FieldByName(QStringLiteral("IT_BARCODE"));
    for (int row = 0; row < sales.RecordCount(); ++row) {
        const QString code = sales.ValueAt(row, barcode).toString();
        if (!code.isEmpty())
            out << code;
    }
    return out;
}

// An item of VAT "A" sold under barcode at price ("ΕΙΔΟΣ " and the barcode).
inline void AddRetailItem(int id, const QString &barcode, double price)
{
    const QVariantMap item{{QStringLiteral("ID"), QVariant(id)}, {QStringLiteral("CODE"), QVariant(barcode)},
                           {QStringLiteral("DESC"), QVariant(QStringLiteral("ΕΙΔΟΣ ") + barcode)}};
    Exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                        "VALUES (:ID, :CODE, 'Είδος', :DESC, 1, CURRENT_DATE)"),
         item);
    QVariantMap withPrice = item;
    withPrice.insert(QStringLiteral("PRICE"), QVariant(price));
    Exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IT_DESC, IT_DESC2, "
                        "VAT_CODE, DP_NO) VALUES (:ID, :ID, :CODE, :PRICE, CURRENT_DATE, :DESC, :DESC, 'A', 1)"),
         withPrice);
}

// A site database with this station's group, a VAT category "A" of 24%, a
// retail series 50 ("ΑΛΠ", automatic numbering) behind the transaction type 1
// and two items; the site is number 1.
class PosWindowTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        AddRetailStation();
        addItem(1, QStringLiteral("1001"), 2.5);
        addItem(2, QStringLiteral("1002"), 4.0);
    }

    void TearDown() override
    {
        MainState().SiteNumber = 0;
        DataModTest::TearDown();
    }

    static void addItem(int id, const QString &barcode, double price)
    {
        AddRetailItem(id, barcode, price);
    }

    // The window (the database layer or a window derived from it) on the test driver.
    template <typename Form = TRetailDBForm>
    std::unique_ptr<Form> openWindow(const QString &login = QString())
    {
        driver.SetVatRates({0, 24});
        auto form = std::make_unique<Form>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ConnectRetailClient = [this] { return &driver; };
        form->Now = [this] { return now; };
        form->CouponPauseMs = 0;
        form->SetLoginText(login);
        return form;
    }

    // Types the keys into the window as the keyboard would and lets the queue run.
    static void type(TRetailDBForm &form, const QString &keys)
    {
        for (const QChar c : keys) {
            if (c == u'\n')
                QTest::keyClick(&form, Qt::Key_Return);
            else
                QTest::keyClick(&form, c.toLatin1());
        }
        form.FeedQueue();
    }

    TTestPosDM driver;
    QDateTime now = QDateTime::currentDateTime();
    QList<MessageRequest> boxes;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request;
        return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
    }};
    const TTonePlayer silent = std::exchange(RetailTonePlayer(), [](int, int) { });
};

} // namespace poswindowtest

using namespace poswindowtest;
