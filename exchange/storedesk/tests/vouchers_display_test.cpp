// A coupon's row of the voucher window saved again and again as a clerk saves it: the row reached
// by the search box, by a scan into it or by a click in the list (a row stored before or one made in
// this window), the balance typed into its cell, Αποδοχή or the save key (Insert, which starts a new
// voucher after the save), the question answered Ναι, a till holding the coupon and giving it back
// between the saves; three balances and then «Εξαργυρώθηκε», each read back from the database.
// Played offscreen here and on a real display (keys and clicks through the X server's test extension).
#include "storedesk_fixture.h"

#include <exchange/storedesk/GiftVoucherForm.h>

#include <pos/engine/TRetailHost.h>
#include <pos/services/TRetailGiftVouchers.h>

#include <testsupport/pacedinput.h>
#include <testsupport/realdisplay.h>

#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

enum class TReach
{
    Search, // typed into the barcode box, "Αναζήτηση" clicked
    Scan,   // typed into the barcode box with the scanner's Enter
    Click,  // a click on the row's barcode in the list
};

enum class TCommit
{
    Click, // Αποδοχή clicked with the cell still open
    Enter, // the cell closed by Enter, then Αποδοχή clicked
    Insert, // the record window's save key (Insert), which starts a new voucher after the save
};

struct TRowSavesCase
{
    const char *Name;
    TReach Reach;
    TCommit Commit;
    bool EditFirst; // Μεταβολή before each change
    bool MadeHere;  // the row typed in this window's session, saved, then its balance saved
    bool TillBetween = false; // a till holds the coupon and gives it back between the saves
    bool InSuite = false;     // played on the display by the suite (every case with HESTOVA_VOUCHER_DISPLAY_ALL)
};

void PrintTo(const TRowSavesCase &c, std::ostream *out)
{
    *out << c.Name;
}

const TRowSavesCase RowSavesCases[] = {
    {"SearchClickOk", TReach::Search, TCommit::Click, false, false, false, true},
    {"ScanEnterOk", TReach::Scan, TCommit::Enter, false, false},
    {"ListClickEditOk", TReach::Click, TCommit::Click, true, false},
    {"ListEnterOk", TReach::Click, TCommit::Enter, false, false},
    {"ScanClickEditOk", TReach::Scan, TCommit::Click, true, false},
    {"MadeHereScanOk", TReach::Scan, TCommit::Enter, false, true, false, true},
    {"ListInsertKeyOk", TReach::Click, TCommit::Insert, false, false, false, true},
    {"TillBetweenSearchOk", TReach::Search, TCommit::Click, false, false, true},
};

class VoucherRowSaves : public StoreDeskTest, public ::testing::WithParamInterface<TRowSavesCase>
{
protected:
    void SetUp() override
    {
        StoreDeskTest::SetUp();
        Answers.InFront = RealInput();
    }

    // The cell of the row holding barcode in column (0 barcode, 1 balance), in the list's viewport.
    std::pair<QWidget *, QPoint> cell(TGiftVoucherForm &form, const QString &barcode, int column)
    {
        TDataSet &rows = *form.BarcodeFDS;
        const TField &field = rows.FieldByName(u"GVB_BARCODE"_s);
        rows.FetchAll();
        for (int row = 0; row < rows.FetchedCount(); ++row) {
            if (rows.ValueAt(row, field).toString() == barcode) {
                TDBGrid &grid = *form.GridBarcodes;
                return {grid.viewport(), grid.visualRect(grid.model()->index(row, column)).center()};
            }
        }
        ADD_FAILURE() << "no row " << barcode.toStdString();
        return {nullptr, QPoint()};
    }

    void reach(TPacedInput &input, TGiftVoucherForm &form, const QString &barcode, TReach how)
    {
        switch (how) {
        case TReach::Search:
            input.Click(form.EdSearch).Keys(barcode).Click(form.BtnSearch);
            break;
        case TReach::Scan:
            input.Click(form.EdSearch).Keys(barcode + u"{Enter}"_s);
            break;
        case TReach::Click:
            input.Click([this, &form, barcode] { return cell(form, barcode, 0); });
            break;
        }
    }

    // One save of the balance as the clerk makes it.
    void saveBalance(TGiftVoucherForm &form, const QString &barcode, const QString &balance, int interval)
    {
        const TRowSavesCase &c = GetParam();
        TPacedInput input(interval);
        if (c.EditFirst)
            input.Click(form.ToolEdit);
        form.EdSearch->clear();
        reach(input, form, barcode, c.Reach);
        // The balance cell of the row the reach made current.
        input.Click([this, &form, barcode] { return cell(form, barcode, 1); });
        input.Keys(balance + (c.Commit == TCommit::Enter ? u"{Enter}"_s : QString()));
        commit(input, form);
    }

    // Αποδοχή clicked, or the save key pressed where the clerk typed.
    void commit(TPacedInput &input, TGiftVoucherForm &form)
    {
        const TRowSavesCase &c = GetParam();
        if (c.Commit == TCommit::Insert)
            input.Keys(u"{Ins}"_s);
        else
            input.Click(form.BtnOK);
        Answers.Asked.clear();
        input.Play();
        if (c.Commit == TCommit::Insert) {
            // The new voucher the key started is left, and the voucher shown again.
            ASSERT_EQ(form.GetState(), T_GenBase::fsInsert);
            form.Controller()->RunAction(T_GenBase::acCancel, T_GenBase::pgKeep);
            ASSERT_TRUE(form.GiftVoucherFDS->Locate(u"GV_ID"_s, m_voucher));
            QApplication::processEvents();
        }
    }

    QString stored(const QString &barcode)
    {
        return committed(u"SELECT GVB_STATUS || ':' || CAST(GVB_BALANCE AS NUMERIC(9,2)) FROM GIFT_VOUCHER_BARCODE "
                         "WHERE GVB_BARCODE = '%1'"_s.arg(barcode))
            .toString();
    }

    void walk(int interval)
    {
        const TRowSavesCase &c = GetParam();
        SCOPED_TRACE(testing::Message() << c.Name << " at " << interval << " ms");
        // Each walk over vouchers of its own.
        Execute(u"DELETE FROM GIFT_VOUCHER"_s);
        const int voucher = m_voucher =
            AddVoucher(u"GV%1"_s.arg(interval), u"Δώρο"_s, {u"K050"_s, u"K051"_s, u"K052"_s, u"K053"_s, u"K054"_s, u"K055"_s,
                                                            c.MadeHere ? u"K057"_s : u"K056"_s});
        auto *form = Open<TGiftVoucherForm>();
        ASSERT_TRUE(form->GiftVoucherFDS->Locate(u"GV_ID"_s, voucher));
        QApplication::processEvents();
        ASSERT_TRUE(form->BarcodeFDS->Active());
        if (c.MadeHere) {
            // "Νέα εγγραφή", the barcode typed into its cell, Αποδοχή.
            TPacedInput input(interval);
            const QList<QAction *> actions = form->BarcodeBar->actions();
            input.Click(form->BarcodeBar->widgetForAction(actions.at(0)));
            input.Click([form] {
                TDBGrid &grid = *form->GridBarcodes;
                const int row = form->BarcodeFDS->RecNo() - 1;
                return std::pair<QWidget *, QPoint>{grid.viewport(), grid.visualRect(grid.model()->index(row, 0)).center()};
            });
            input.Keys(u"K056{Enter}"_s).Click(form->BtnOK);
            input.Play();
            ASSERT_EQ(stored(u"K056"_s), u"0:0.00"_s) << Answers.Texts().join(u'|').toStdString();
        }
        for (const char *balance : {"7", "8", "5"}) {
            if (c.TillBetween) {
                fb::Transaction till(&DataMod->IBase);
                till.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
                TRetailGiftVouchers vouchers(till);
                const TGiftVoucherCheck held = vouchers.Hold(u"K056"_s, 1.0, u"TILL9#0001"_s, u"2 (TILL9)"_s);
                EXPECT_EQ(int(held.Result), int(TGiftVoucherCheck::Outcome::Held));
                if (held.Result == TGiftVoucherCheck::Outcome::Held)
                    vouchers.Release(held.Id, u"TILL9#0001"_s);
            }
            saveBalance(*form, u"K056"_s, QString::fromLatin1(balance), interval);
            const QString shown = form->BarcodeFDS->Locate(u"GVB_BARCODE"_s, u"K056"_s)
                                      ? form->BarcodeFDS->FieldByName(u"GVB_BALANCE"_s).AsString()
                                      : u"(no row)"_s;
            EXPECT_EQ(stored(u"K056"_s), u"0:%1.00"_s.arg(QLatin1String(balance)))
                << "shown " << shown.toStdString() << "; boxes: " << Answers.Texts().join(u'|').toStdString();
        }
        // «Εξαργυρώθηκε» chosen for the row (as its list in the cell sets it), saved the same way:
        // the coupon pays nothing at a till after.
        ASSERT_TRUE(form->BarcodeFDS->Locate(u"GVB_BARCODE"_s, u"K056"_s));
        form->BarcodeFDS->Edit();
        form->BarcodeFDS->FieldByName(u"GVB_STATUS"_s).SetAsInteger(TRetailGiftVouchers::Used);
        form->BarcodeFDS->Post();
        form->GridBarcodes->setFocus();
        TPacedInput input(interval);
        commit(input, *form);
        EXPECT_EQ(stored(u"K056"_s), u"1:5.00"_s) << Answers.Texts().join(u'|').toStdString();
        delete Window.data();
    }

    int m_voucher = 0;
};

TEST_P(VoucherRowSaves, EverySaveIsStored)
{
    walk(5);
}

INSTANTIATE_TEST_SUITE_P(Ways, VoucherRowSaves, ::testing::ValuesIn(RowSavesCases),
                         [](const ::testing::TestParamInfo<TRowSavesCase> &info) { return std::string(info.param.Name); });

TEST_P(VoucherRowSaves, DISABLED_OnTheDisplay)
{
    for (const int interval : {30, 300})
        walk(interval);
}

// The suite plays three of the ways on the display (a search with Αποδοχή, a row made in the window,
// the save key); HESTOVA_VOUCHER_DISPLAY_ALL plays every one, by hand.
TEST(VoucherRowSavesOnDisplay, AtAQuickAndAPersonsPace)
{
    const bool all = qEnvironmentVariableIsSet("HESTOVA_VOUCHER_DISPLAY_ALL");
    for (const TRowSavesCase &c : RowSavesCases)
        if (all || c.InSuite)
            RunOnRealDisplay(u"Ways/VoucherRowSaves.DISABLED_OnTheDisplay/%1"_s.arg(QLatin1String(c.Name)).toUtf8().constData(),
                             600);
}

} // namespace

