// Two windows of one customer and of one item, as two clerks use them: the first opens the
// record, the second opens it too, changes it and stores it; the first then changes something
// else and presses Αποδοχή. It is refused in words that name only what the other clerk changed,
// by the captions the window shows (never a column's name, never its version), and its second
// Αποδοχή stores both changes. Played as a clerk's keys and clicks, offscreen and on a real
// display at a quick and at a person's pace.
#include "itemform_fixture.h"
#include "party_fixture.h"

#include <items/forms/CustomerForm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dbmemo.h>

#include <testsupport/pacedinput.h>
#include <testsupport/realdisplay.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The control of window bound to field.
template <typename TControl>
TControl *BoundControl(QWidget &window, const char *field)
{
    const QList<TControl *> controls = window.findChildren<TControl *>();
    for (TControl *control : controls) {
        if (control->DataField() == QLatin1String(field) && control->isVisibleTo(&window))
            return control;
    }
    ADD_FAILURE() << "no control of " << field;
    return nullptr;
}

// A window shown and in front, as a clerk brings it up to work in it.
void Bring(QWidget &window)
{
    window.raise();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The words of the refusal: its lines naming changes, without the heading and the ending.
QStringList ToldChanges(const QStringList &texts)
{
    QStringList told;
    for (const QString &text : texts) {
        if (!text.startsWith(u"Η εγγραφή άλλαξε"))
            continue;
        QStringList lines = text.split(u'\n');
        told << lines.mid(1, lines.size() - 2);
    }
    return told;
}

// Nothing of the refusal names a column or a version.
void ExpectNoColumnNames(const QStringList &texts)
{
    for (const QString &text : texts)
        for (const char *name : { "REC_VERSION", "IP_VERSION", "ACC_", "IT_", "IP_", "_ID" })
            EXPECT_FALSE(text.contains(QLatin1String(name))) << name << " in " << text.toStdString();
}

class TwoCustomerWindows : public PartyFormTest
{
protected:
    void SetUp() override
    {
        PartyFormTest::SetUp();
        answers.InFront = RealInput();
        addAccount(101, 2, QStringLiteral("C001"));
    }

    TAccountForm *openCustomer()
    {
        auto *window = new TCustomerForm;
        window->SetFormMode(0);
        window->SetFormOpenMode(1);
        window->show();
        QApplication::processEvents();
        window->Controller()->SetFilter(QStringLiteral("ACC.ACC_ID = 101"));
        window->Controller()->RunAction(T_GenBase::acBrowse, T_GenBase::pgRecord);
        Bring(*window);
        return window;
    }

    void walk(int interval)
    {
        SCOPED_TRACE(testing::Message() << "at " << interval << " ms");
        exec(QStringLiteral("UPDATE ACCOUNT SET ACC_PHONE1 = NULL, ACC_COMMENTS = NULL WHERE ACC_ID = 101"));
        std::unique_ptr<TAccountForm> first(openCustomer());
        {
            // The other clerk's window: the text of the special page, stored.
            std::unique_ptr<TAccountForm> second(openCustomer());
            TPacedInput(interval)
                .Click(second->MainPgCtrl->tabBar(),
                       second->MainPgCtrl->tabBar()->tabRect(second->MainPgCtrl->indexOf(second->TabSpecial)).center())
                .Click([&second]() -> std::pair<QWidget *, QPoint> {
                    TDBMemo *memo = BoundControl<TDBMemo>(*second, "ACC_COMMENTS");
                    return { memo, memo ? memo->rect().center() : QPoint() };
                })
                .Keys(QStringLiteral("Simeiosi A"))
                .Click(second->BtnOK)
                .Play();
            ASSERT_EQ(value(QStringLiteral("SELECT ACC_COMMENTS FROM ACCOUNT WHERE ACC_ID = 101")).toString(),
                      QStringLiteral("Simeiosi A"));
        }
        Bring(*first);
        answers.Asked.clear();
        TPacedInput(interval)
            .Click(BoundControl<TDBEdit>(*first, "ACC_PHONE1"))
            .Keys(QStringLiteral("210"))
            .Click(first->BtnOK)
            .Play();
        EXPECT_EQ(ToldChanges(answers.Texts()), QStringList { QStringLiteral("Κείμενο: «» → «Simeiosi A»") })
            << answers.Texts().join(u'|').toStdString();
        ExpectNoColumnNames(answers.Texts());
        EXPECT_EQ(value(QStringLiteral("SELECT COALESCE(ACC_PHONE1, '-') FROM ACCOUNT WHERE ACC_ID = 101")).toString(),
                  QStringLiteral("-"));
        TPacedInput(interval).Click(first->BtnOK).Play();
        EXPECT_EQ(value(QStringLiteral("SELECT ACC_PHONE1 || '/' || ACC_COMMENTS FROM ACCOUNT WHERE ACC_ID = 101"))
                      .toString()
                      .toStdString(),
                  "210/Simeiosi A")
            << answers.Texts().join(u'|').toStdString();
    }
};

TEST_F(TwoCustomerWindows, TheSecondOkStoresBothChanges)
{
    walk(5);
}

TEST_F(TwoCustomerWindows, DISABLED_OnTheDisplay)
{
    for (const int interval : { 30, 300 })
        walk(interval);
}

class TwoItemWindows : public ItemFormTest
{
protected:
    void SetUp() override
    {
        ItemFormTest::SetUp();
        answers.InFront = RealInput();
        addItem(1, QStringLiteral("1001"));
    }

    TItemForm *openItem()
    {
        auto *window = new TItemForm;
        window->SetFormMode(0);
        window->SetFormOpenMode(1);
        window->show();
        QApplication::processEvents();
        window->Controller()->SetFilter(QStringLiteral("IT.IT_ID = 1"));
        window->Controller()->RunAction(T_GenBase::acBrowse, T_GenBase::pgRecord);
        Bring(*window);
        return window;
    }

    // The first row's price in the barcodes' grid, where a clerk clicks it.
    static std::pair<QWidget *, QPoint> firstPrice(TItemForm &window)
    {
        TDBGrid &grid = *window.ItemPriceGrid;
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            if (grid.Model().FieldAt(column)->FieldName() == u"IP_PRICE")
                return { grid.viewport(), grid.visualRect(grid.model()->index(0, column)).center() };
        }
        return { nullptr, QPoint() };
    }

    void walk(int interval)
    {
        SCOPED_TRACE(testing::Message() << "at " << interval << " ms");
        exec(QStringLiteral("DELETE FROM ITEMPRICE"));
        exec(QStringLiteral("UPDATE ITEM SET IT_DESC = 'Είδος 1001' WHERE IT_ID = 1"));
        // A price row as another program left it: no version, none of the item's copies.
        addPrice(10, 1, QStringLiteral("5201"));
        std::unique_ptr<TItemForm> first(openItem());
        {
            // The other clerk's window: the barcode's retail price, stored.
            std::unique_ptr<TItemForm> second(openItem());
            TPacedInput(interval)
                .Click(second->MainPgCtrl->tabBar(),
                       second->MainPgCtrl->tabBar()->tabRect(second->MainPgCtrl->indexOf(second->TabPrices)).center())
                .Click([&second] { return firstPrice(*second); })
                .Keys(QStringLiteral("3,5{Enter}"))
                .Click(second->BtnOK)
                .Play();
            ASSERT_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 10")).toDouble(), 3.5)
                << answers.Texts().join(u'|').toStdString();
        }
        Bring(*first);
        answers.Asked.clear();
        TDBEdit *description = BoundControl<TDBEdit>(*first, "IT_DESC");
        ASSERT_NE(description, nullptr);
        TPacedInput(interval)
            .Click(description)
            .Keys(QStringLiteral("{End} Β"))
            .Click(first->BtnOK)
            .Play();
        EXPECT_EQ(ToldChanges(answers.Texts()), QStringList { QStringLiteral("Λιαν.Τιμή: «2,50» → «3,50»") })
            << answers.Texts().join(u'|').toStdString();
        ExpectNoColumnNames(answers.Texts());
        TPacedInput(interval).Click(first->BtnOK).Play();
        EXPECT_EQ(value(QStringLiteral("SELECT I.IT_DESC || '/' || P.IP_PRICE FROM ITEM I JOIN ITEMPRICE P ON "
                                       "P.IT_ID = I.IT_ID WHERE I.IT_ID = 1"))
                      .toString()
                      .toStdString(),
                  "Είδος 1001 Β/3.5000")
            << answers.Texts().join(u'|').toStdString();
    }
};

TEST_F(TwoItemWindows, TheSecondOkStoresBothChanges)
{
    walk(5);
}

TEST_F(TwoItemWindows, DISABLED_OnTheDisplay)
{
    for (const int interval : { 30, 300 })
        walk(interval);
}

TEST(TwoWindowsOnDisplay, ACustomerAndAnItem)
{
    RunOnRealDisplay("TwoCustomerWindows.DISABLED_OnTheDisplay", 600);
    RunOnRealDisplay("TwoItemWindows.DISABLED_OnTheDisplay", 600);
}

} // namespace
