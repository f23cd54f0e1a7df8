#include <documents/forms/tests/docforms_fixture.h>

#include <connectors/importforms/ImpInsDocsFrm.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/ui/ModalResult.h>

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A temporary document (state 4) of series 10 "ΤΔ" (kind 43) for customer C001
// with two pieces of B11, stored as the transfer copy leaves it: kind 0, position 9.
class InsDocsTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addBarcodeItem();
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (10, 'ΤΔ', 'Τιμολόγιο', 43, 41, 'T', 0, 4, 4, 0)"));
        execute(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                               "RC_STATE, CA_POS, RC_VALUE, RC_TOTNV1, RC_VATFLAG, PA_ID) VALUES (9001, 9, '%1', "
                               "'10:00', 0, 10, 'ERP-7', 10, 4, 9, 24.8, 20, 1, 0)")
                    .arg(today.toString(Qt::ISODate)));
        execute(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                               "IS_VALUE, IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID) VALUES (9001, 9001, 9, 0, 11, 'B11', 2, "
                               "24.8, 20, '%1', '10:00', 10)")
                    .arg(today.toString(Qt::ISODate)));
    }
    QVariant value(const QString &sql)
    {
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }
};

TEST_F(InsDocsTest, MetatropiFinalisesTheShownTemporaryDocumentOnlyOnYes)
{
    auto *window = new TInsDocs;
    windows.append(window);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Εκκρεμή Παραστατικά"));
    EXPECT_EQ(window->DocumentFDS->RecordCount(), 1) << "the list holds the temporary documents";
    window->grab().save(QStringLiteral("/tmp/insdocs_list.png"));
    window->Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
    QApplication::processEvents();
    EXPECT_TRUE(window->TransformBtn->isEnabled()) << "enabled on the record page";
    window->grab().save(QStringLiteral("/tmp/insdocs_record.png"));

    answers = {mrNo};
    EXPECT_FALSE(window->TransformBtnClick());
    EXPECT_EQ(value(QStringLiteral("SELECT RC_STATE FROM RECEIPT WHERE RC_ID = 9001")).toInt(), 4);

    window->Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
    answers = {mrYes};
    ASSERT_TRUE(window->TransformBtnClick()) << texts().join(u'|').toStdString();
    EXPECT_EQ(texts().last(), QStringLiteral("Επιβεβαίωση τελικής μετατροπής παραστατικού"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 9001")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_STATE || '|' || RC_KIND || '|' || RC_NO || '|' || DS_ID FROM RECEIPT "
                                   "WHERE RC_NO = 'ERP-7'")).toString(),
              QStringLiteral("0|43|ERP-7|10"));
    EXPECT_EQ(value(QStringLiteral("SELECT IS_KIND FROM ITEMSALE WHERE IS_ID = 9001")).toInt(), 43);
}

} // namespace
