/*
 * Holds the e-invoice warnings to their exact Greek wording, number and order. The fixture adds
 * items and an account that differ in which required fields are filled; the tests pass their ids
 * to the line and document checks together with a series: invoice code, public-sector flag,
 * delivery-note flag and fiscal device type. The checks answer with a list of texts, and an empty
 * list means there is nothing to tell. Those two checks read the database through the station's
 * transaction, while the amounts check works on a totals structure alone and so needs no fixture.
 */
#include "documentsfixture.h"

#include <documents/model/DocumentCalculator.h>
#include <documents/model/EInvoiceChecks.h>

#include <gtest/gtest.h>

namespace {

// Starts with its own line break because it is appended straight after a reason. The
// movement-purpose warning further down has a blank after the break, so it cannot be built from
// this constant and is typed out in full.
const QString NoTransmission = QStringLiteral("\r\nΤο παραστατικό δεν θα διαβιβαστεί.");

class EInvoiceChecks : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // Items 50 and 52 both point at this zero rate, and only the one without VEX_CODE is
        // expected to lack an exemption category. Item 51 has no VEX_CODE either, but at 24% it is
        // not told.
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (91, '5', 0, 0, 1)"));
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (92, '1', 24, 17, 1)"));
        // 50: nothing of what the platform needs; 51: everything; 52: exempt with its code.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, REC_DATE) "
                            "VALUES (50, 'E50', 'Κενό', 'Κενό', 91, NULL, CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO CPVCODES (CPV_CODE, CPV_DESC) VALUES ('03000000-1', 'Αγαθά')"));
        exec(QStringLiteral("INSERT INTO STOCKUNIT (SU_ID, SU_CODE, SU_DESC) VALUES (5, 'ΤΕΜ', 'Τεμάχια')"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, SU_ID, CPV_CODE, REC_DATE) "
                            "VALUES (51, 'E51', 'Πλήρες', 'Πλήρες', 92, 0, 5, '03000000-1', CURRENT_DATE)"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, SU_ID, VEX_CODE, REC_DATE) "
                            "VALUES (52, 'E52', 'Απαλλαγή', 'Απαλλαγή', 91, 0, 5, '1', CURRENT_DATE)"));
        // The counterpart of account 10, which has no address data: street, number, country, city
        // and postcode are all filled, so the party warnings stay away and the public-sector ones
        // can be tested alone.
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_ADDR1, ACC_ADDR1NO, "
                            "CN_CODE, ACC_CITY, ACC_ZIP) VALUES (11, 2, 'C011', 'Πλήρης', 'Οδός', '1', 'GR', "
                            "'Αθήνα', '10000')"));
    }

    QStringList line(const char *invCode, bool b2g, bool deliveryNote, int item)
    {
        // The barcode is made from the item id, B50 for 50, and itemWarning builds the same text,
        // so the two must change together.
        return CheckEInvoiceLine(station->Transaction, TEInvoiceSeries{QString::fromUtf8(invCode), b2g, deliveryNote},
                                 item, QStringLiteral("B%1").arg(item));
    }

    static QString itemWarning(int item, const char *reason)
    {
        return QStringLiteral("Προσοχή! Το είδος B%1").arg(item) + QString::fromUtf8(reason) + NoTransmission;
    }
};

// The series decides which gaps of item 50 are told: "1.1" gives two warnings, and the
// delivery-note flag adds a third. "11.1" stays at two with both flags on, and "9.3" asks for the
// unit of measurement even with the delivery-note flag off. An empty invoice code or an unknown
// item id gives an empty list.
TEST_F(EInvoiceChecks, LineWarningsInTheirOrder)
{
    EXPECT_EQ(line("1.1", false, false, 50),
              (QStringList{itemWarning(50, " δεν έχει ειδικά χαρακτηριστικά."),
                           itemWarning(50, " δεν έχει κατηγορία εξαίρεσης.")}));
    // A public-sector series: the exemption warning, and then no CPV warning.
    EXPECT_EQ(line("1.1", true, false, 52), QStringList{itemWarning(52, " δεν έχει κωδικό CPV.")});
    EXPECT_EQ(line("1.1", true, false, 50).last(), itemWarning(50, " δεν έχει κατηγορία εξαίρεσης."));
    EXPECT_EQ(line("9.3", false, false, 50).at(1), itemWarning(50, " δεν έχει μονάδα μέτρησης."));
    EXPECT_EQ(line("11.1", true, true, 50).size(), 2);
    EXPECT_EQ(line("1.1", false, true, 50).size(), 3);
    EXPECT_TRUE(line("9.3", true, true, 51).isEmpty());
    EXPECT_TRUE(line("", true, true, 50).isEmpty());
    EXPECT_TRUE(line("1.1", true, true, 999).isEmpty());
}

TEST_F(EInvoiceChecks, DocumentWarnings)
{
    const QString party = QStringLiteral("Προσοχή! Ο συναλλασσόμενος Πελάτης");
    TEInvoiceHeader header;
    header.AccId = 10;
    const QStringList partyWarnings{party + u" δεν έχει διεύθυνση" + NoTransmission,
                                    party + u" δεν έχει αριθμό διεύθυνσης" + NoTransmission,
                                    party + u" δεν έχει κωδικό χώρας" + NoTransmission,
                                    party + u" δεν έχει πόλη" + NoTransmission,
                                    party + u" δεν έχει Τ.Κ." + NoTransmission};
    EXPECT_EQ(CheckEInvoiceDocument(station->Transaction, {QStringLiteral("1.1"), false, false}, header), partyWarnings);
    // Retail receipts and credits "11.1" and "11.4", and series without a code: nothing.
    EXPECT_TRUE(CheckEInvoiceDocument(station->Transaction, {QStringLiteral("11.1"), true, true}, header).isEmpty());
    EXPECT_TRUE(CheckEInvoiceDocument(station->Transaction, {QStringLiteral("11.4"), false, false}, header).isEmpty());
    EXPECT_TRUE(CheckEInvoiceDocument(station->Transaction, {QString(), true, true}, header).isEmpty());

    // With the address complete and Aaht given, three gaps remain. A BudgetType of 0 does not
    // stand in for the budget code, and the movement purpose is asked for although the
    // delivery-note flag is off.
    header.AccId = 11;
    header.Aaht = QStringLiteral("A1");
    header.BudgetType = 0;
    const QStringList publicWarnings =
        CheckEInvoiceDocument(station->Transaction, {QStringLiteral("9.3"), true, false}, header);
    EXPECT_EQ(publicWarnings,
              (QStringList{QStringLiteral("Προσοχή! Δεν υπάρχει κωδικός ΑΔΑΜ\r\nΤο παραστατικό δεν θα διαβιβαστεί."),
                           QStringLiteral("Προσοχή! Δεν υπάρχει κωδικός Προϋπολογισμού\r\nΤο παραστατικό δεν θα "
                                          "διαβιβαστεί."),
                           QStringLiteral("Προσοχή! Δεν υπάρχει σκοπός διακίνησης\r\n Το παραστατικό δεν θα "
                                          "διαβιβαστεί.")}));
    // Giving a TrId brings the three warnings down to two.
    header.TrId = 1;
    EXPECT_EQ(CheckEInvoiceDocument(station->Transaction, {QStringLiteral("9.3"), true, false}, header).size(), 2);
}

// A VAT slot below zero (returns outweighing the sales of the rate) is told for a
// series the platform receives or the fiscal device signs; one warning a slot.
TEST(EInvoiceAmounts, SlotsBelowZeroAreToldForSeriesThatLeaveTheProgram)
{
    TDocTotals totals;
    // The three arrays run in parallel: index 1 is the 13% slot, with net -5 and VAT -0.65. The
    // 0.004 at index 3 is above zero and must not be told.
    totals.SlotRate = {24, 13, 6, 0, 0, 0, 0, 0};
    totals.SlotNet = {10, -5, 0, 0.004, 0, 0, 0, 0};
    totals.SlotVat = {2.4, -0.65, 0, 0, 0, 0, 0, 0};
    const QString lead = QStringLiteral("Προσοχή! Οι γραμμές ΦΠΑ 13% του παραστατικού έχουν αρνητικό σύνολο "
                                        "(καθαρή αξία -5.00, ΦΠΑ -0.65): οι επιστροφές υπερβαίνουν τις πωλήσεις.");
    const QString platform = QStringLiteral("\r\nΗ ΑΑΔΕ δεν δέχεται αρνητικά ποσά.");
    const QString device = QStringLiteral("\r\nΗ σήμανση του φορολογικού μηχανισμού δεν αποδίδει αρνητικά ποσά.");
    const QString advice = QStringLiteral("\r\nΕκδώστε τις επιστροφές με πιστωτικό παραστατικό.");
    EXPECT_EQ(CheckEInvoiceAmounts({QStringLiteral("1.1"), false, false, 0}, totals),
              QStringList{lead + platform + advice + NoTransmission});
    // The fourth field is the fiscal type. With 175 and no invoice code only the device's
    // paragraph appears, and the closing line about transmission is dropped.
    EXPECT_EQ(CheckEInvoiceAmounts({QString(), false, false, 175}, totals), QStringList{lead + device + advice});
    // "11.1" is excused from the document checks above, but not from this one; platform and device
    // are both named, in that order.
    EXPECT_EQ(CheckEInvoiceAmounts({QStringLiteral("11.1"), false, false, 175}, totals),
              QStringList{lead + platform + device + advice + NoTransmission});
    EXPECT_TRUE(CheckEInvoiceAmounts({QString(), false, false, 0}, totals).isEmpty())
        << "a document that leaves the program nowhere keeps its returns";
    totals.SlotNet[1] = 0;
    totals.SlotVat[1] = -0.01;
    EXPECT_EQ(CheckEInvoiceAmounts({QStringLiteral("1.1"), false, false, 0}, totals).size(), 1)
        << "a VAT below zero alone is told too";
    totals.SlotVat[1] = 0;
    EXPECT_TRUE(CheckEInvoiceAmounts({QStringLiteral("1.1"), false, false, 0}, totals).isEmpty());
}

TEST_F(EInvoiceChecks, SeriesRow)
{
    // DS_B2G and DS_DELIVERYNOTE hold 'T' or 'F' and are read as booleans.
    exec(QStringLiteral("UPDATE DOCSERIES SET INV_CODE = '1.1', DS_B2G = 'T', DS_DELIVERYNOTE = 'F' WHERE DS_ID = 10"));
    const TEInvoiceSeries series = ReadEInvoiceSeries(station->Transaction, 10);
    EXPECT_EQ(series.InvCode, QStringLiteral("1.1"));
    EXPECT_TRUE(series.B2G);
    EXPECT_FALSE(series.DeliveryNote);
    EXPECT_EQ(series.FiscalType, 0);
    exec(QStringLiteral("UPDATE DOCSERIES SET DS_FISCALTYPE = 175 WHERE DS_ID = 10"));
    EXPECT_EQ(ReadEInvoiceSeries(station->Transaction, 10).FiscalType, 175);
    // An unknown series reads as one with an empty invoice code, for which the line and document
    // checks tell nothing.
    EXPECT_TRUE(ReadEInvoiceSeries(station->Transaction, 999).InvCode.isEmpty());
}

} // namespace
