// The item window's "Χρώμα/Μέγεθος" page as a clerk uses it: a barcode typed under one colour and
// size and again under another is refused with "Το BarCode είναι ήδη καταχωρημένο σε άλλο Χρώμα /
// Μέγεθος" and stored once; and the page in view follows the item a search brings (its barcodes,
// its sizes). Played as a clerk's keys and clicks, offscreen and on a real display at a quick and
// at a person's pace.
#include "itemform_fixture.h"

#include <items/variants/TCSDataSet.h>
#include <items/variants/TCSGrid.h>

#include <framework/recordforms/FilterForm.h>

#include <core/data/AppInfo.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <testsupport/modaldialoganswerer.h>
#include <testsupport/pacedinput.h>
#include <testsupport/realdisplay.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ItemColourPage : public ItemFormTest
{
protected:
    void SetUp() override
    {
        ItemFormTest::SetUp();
        answers.InFront = RealInput();
        SetAppInfoValue(QStringLiteral("COLOR_ENABLE"), QStringLiteral("T"));
        // The scale G1 of S, M, L, and the scale G2 of 42, 44.
        exec(QStringLiteral("INSERT INTO SIZES (SZ_ID, SZ_CODE) VALUES (1, 'G1')"));
        exec(QStringLiteral("INSERT INTO SIZES (SZ_ID, SZ_CODE) VALUES (2, 'G2')"));
        for (const char *size : { "11, 1, 'S'", "12, 1, 'M'", "13, 1, 'L'", "21, 2, '42'", "22, 2, '44'" })
            exec(QStringLiteral("INSERT INTO SIZEDETAIL (SD_ID, SZ_ID, SD_CODE) VALUES (%1)").arg(QLatin1String(size)));
        // 1001 in 42 and 44, red; 1004 in S, M, L, blue and red, each in M only.
        addItem(1, QStringLiteral("1001"), QStringLiteral("SZ_ID"), QStringLiteral("2"));
        addItem(4, QStringLiteral("1004"), QStringLiteral("SZ_ID"), QStringLiteral("1"));
        const auto row = [](int id, int item, const char *barcode, const char *colour, const char *size) {
            addPrice(id, item, QLatin1String(barcode), QStringLiteral("IP_DATEVALID1, IP_COLOR, IP_SIZE"),
                QStringLiteral("CURRENT_DATE, '%1', '%2'").arg(QLatin1String(colour), QLatin1String(size)));
        };
        row(10, 1, "1001R42", "RED", "42");
        row(11, 1, "1001R44", "RED", "44");
        row(40, 4, "B1M", "BLU", "M");
        row(41, 4, "R1M", "RED", "M");
    }

    // The colour page in view on its barcodes.
    void showColourPage(int interval)
    {
        TPacedInput(interval).Click(form->MainPgCtrl->tabBar(), form->MainPgCtrl->tabBar()->tabRect(
                                                                   form->MainPgCtrl->indexOf(form->TabColours)).center())
            .Play();
        ASSERT_EQ(form->MainPgCtrl->currentWidget(), form->TabColours);
        ASSERT_EQ(form->ColourPages->currentWidget(), form->BarCodeGrid);
    }

    // The barcode grid's sizes as its titles show them, and its rows as "COLOUR:cell|cell".
    QString shownMatrix() const
    {
        TDBGrid &grid = form->BarCodeGrid->Grid();
        QStringList sizes;
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            if (!grid.isColumnHidden(column))
                sizes << grid.model()->headerData(column, Qt::Horizontal).toString().trimmed();
        }
        QStringList rows { sizes.join(u' ') };
        TdxMemData &cells = form->BarCodeCDS->Matrix();
        for (int row = 0; row < cells.RecordCount(); ++row) {
            QStringList values;
            for (int c = 1; c <= form->BarCodeCDS->ColumnCount(); ++c)
                values << cells.ValueAt(row, form->BarCodeCDS->CellField(QStringLiteral("DATA"), c)).toString().trimmed();
            rows << cells.ValueAt(row, cells.FieldByName(QStringLiteral("COLCODE"))).toString().trimmed() + u':'
                        + values.join(u'|');
        }
        return rows.join(u' ');
    }

    // Where a clerk clicks the barcode cell of colour and size.
    std::pair<QWidget *, QPoint> cell(const QString &colour, const QString &size) const
    {
        TDBGrid &grid = form->BarCodeGrid->Grid();
        TdxMemData &cells = form->BarCodeCDS->Matrix();
        int row = -1;
        for (int r = 0; r < cells.RecordCount(); ++r) {
            if (cells.ValueAt(r, cells.FieldByName(QStringLiteral("COLCODE"))).toString().trimmed() == colour)
                row = r;
        }
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            if (row >= 0 && grid.model()->headerData(column, Qt::Horizontal).toString().trimmed() == size)
                return { grid.viewport(), grid.visualRect(grid.model()->index(row, column)).center() };
        }
        ADD_FAILURE() << "no cell " << colour.toStdString() << "/" << size.toStdString();
        return { nullptr, QPoint() };
    }

    void typeOneBarcodeTwice(int interval)
    {
        SCOPED_TRACE(testing::Message() << "at " << interval << " ms");
        edit(4);
        showColourPage(interval);
        ASSERT_EQ(shownMatrix().toStdString(), "Χρώμα Περιγραφή S M L BLU:|B1M| RED:|R1M|");
        answers.Asked.clear();
        TPacedInput(interval)
            .Click([this] { return cell(QStringLiteral("BLU"), QStringLiteral("S")); })
            .Keys(QStringLiteral("B1S{Enter}"))
            .Click([this] { return cell(QStringLiteral("RED"), QStringLiteral("S")); })
            .Keys(QStringLiteral("B1S{Enter}"))
            .Play();
        EXPECT_EQ(answers.Texts(), QStringList { QStringLiteral("Το BarCode είναι ήδη καταχωρημένο σε άλλο Χρώμα / Μέγεθος") });
        // Αποδοχή over the refused value: the save stops at it (refused already, without a second
        // message) and stores nothing; a click on another cell puts the refused value back, and
        // the cell then takes a barcode of its own: Αποδοχή stores each once, under its colour
        // and size.
        answers.Asked.clear();
        TPacedInput(interval).Click(form->BtnOK).Play();
        EXPECT_EQ(answers.Texts(), QStringList { QStringLiteral("Να καταχωρηθούν οι μεταβολές;") });
        EXPECT_EQ(form->GetState(), T_GenBase::fsEdit);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IT_ID = 4")).toInt(), 2);
        TPacedInput(interval)
            .Click([this] { return cell(QStringLiteral("RED"), QStringLiteral("M")); })
            .Click([this] { return cell(QStringLiteral("RED"), QStringLiteral("S")); })
            .Keys(QStringLiteral("R1S{Enter}"))
            .Click(form->BtnOK)
            .Play();
        EXPECT_EQ(value(QStringLiteral("SELECT LIST(IT_BARCODE || '=' || IP_COLOR || '/' || IP_SIZE, ' ') FROM "
                                       "(SELECT * FROM ITEMPRICE WHERE IT_ID = 4 ORDER BY IT_BARCODE)"))
                      .toString()
                      .toStdString(),
            "B1M=BLU/M B1S=BLU/S R1M=RED/M R1S=RED/S")
            << texts().join(u'|').toStdString();
    }

    void searchTheOtherItem(int interval)
    {
        SCOPED_TRACE(testing::Message() << "at " << interval << " ms");
        open(1);
        form->Controller()->SetFilter(QStringLiteral("IT.IT_ID = 1"));
        form->Controller()->RunAction(T_GenBase::acBrowse, T_GenBase::pgRecord);
        QApplication::processEvents();
        showColourPage(interval);
        ASSERT_EQ(shownMatrix().toStdString(), "Χρώμα Περιγραφή 42 44 RED:1001R42|1001R44");
        // F3, and in the search dialog the code 1004.
        ModalDialogAnswerer search([](QWidget *dialog) {
            auto *filter = qobject_cast<T_FilterForm *>(dialog);
            if (!filter)
                return;
            const QList<T_FilterForm::TFieldRow> rows = filter->FieldRows();
            int code = -1;
            for (int row = 0; row < rows.size(); ++row) {
                if (rows.at(row).Column == u"IT.IT_CODE")
                    code = row;
            }
            ASSERT_GE(code, 0);
            T_FilterForm::TCriterionRow criterion;
            criterion.FieldRow = code;
            criterion.OperatorIndex = 0;
            criterion.Value = QStringLiteral("1004");
            filter->SetCriterionRows({ criterion });
            filter->done(mrOk);
        });
        TPacedInput(interval).Keys(QStringLiteral("{F3}")).Play();
        // The list of the item's barcodes it found; Enter opens the item.
        ASSERT_EQ(form->GetView(), T_GenBase::pgList);
        // The dialog gone, the window is the active one again (offscreen nothing hands it back).
        if (!RealInput() && QApplication::activeWindow() != form) {
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
            form->MasterGrid->setFocus();
        }
        TPacedInput(interval).Keys(QStringLiteral("{Enter}")).Play();
        ASSERT_EQ(form->GetView(), T_GenBase::pgRecord);
        ASSERT_EQ(form->ItemFDS->FieldByName(QStringLiteral("IT_CODE")).AsString().trimmed(), QStringLiteral("1004"));
        EXPECT_EQ(form->MainPgCtrl->currentWidget(), form->TabColours);
        EXPECT_EQ(shownMatrix().toStdString(), "Χρώμα Περιγραφή S M L BLU:|B1M| RED:|R1M|");
    }
};

TEST_F(ItemColourPage, ABarcodeTypedUnderTwoColoursIsStoredOnce)
{
    typeOneBarcodeTwice(5);
}

TEST_F(ItemColourPage, TheShownPageFollowsTheItemASearchBrings)
{
    searchTheOtherItem(5);
}

// The same on a real display (run by ItemColourPageOnDisplay in a process of its own).
TEST_F(ItemColourPage, DISABLED_OnTheDisplay)
{
    for (const int interval : { 30, 300 }) {
        typeOneBarcodeTwice(interval);
        exec(QStringLiteral("DELETE FROM ITEMPRICE WHERE IT_BARCODE IN ('B1S', 'R1S')"));
        searchTheOtherItem(interval);
    }
}

TEST(ItemColourPageOnDisplay, AtAQuickAndAPersonsPace)
{
    RunOnRealDisplay("ItemColourPage.DISABLED_OnTheDisplay", 600);
}

} // namespace
