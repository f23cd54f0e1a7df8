/*
 * Drives the dialogs of the sales window against a test device and a small prepared database:
 * price check, materials of a receipt line, automatic production and operator log-in. Keys and
 * bracketed commands go to the engine, whose requests pass down a chain of hosts; a HostSpy in
 * that chain opens a dialog itself or records a request, then hands the rest to the window below.
 * The tests open and activate a window before they use its engine. Calls that block on a dialog
 * are driven by timers queued beforehand. Message boxes are answered by the fixture, which keeps
 * their texts for the checks.
 */
#include "pos/window/TProductMas1.h"
#include <testsupport/devices/possettings.h>
#include "pos/window/TRetailDBForm.h"
#include "pos/window/TRetailMaterialForm.h"
#include "pos/window/TRetailUserForm1.h"
#include "pos/window/TRetailGridRules.h"
#include "pos/window/TRetailVerifyPriceForm.h"

#include "pos/engine/RetailRecords.h"
#include "pos/engine/T_Retail.h"
#include "hostspy.h"

#include "devices/drivers/fiscal/testdevice/TTestPosDM.h"
#include "framework/login/OperatorLogin.h"
#include "items/forms/ProductionDocumentDriver.h"

#include "core/data/DataMod.h"
#include "core/data/field.h"
#include "core/data/memdata.h"
#include "core/datacontrols/dbgrid.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"
#include "core/security/SLib.h"
#include "core/settings/MainState.h"
#include "core/ui/MessageAnswerer.h"
#include "core/text/environment.h"
#include "core/ModalResult.h"
#include "testsupport/datamodfixture.h"
#include "testsupport/scopedhook.h"

#include <core/appfolder.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using R = RetailRequest;
using S = RetailState;
using namespace Qt::StringLiterals;

// Commits after the statement, so the row is visible to code that reads through another
// transaction; commitRetaining keeps the shared transaction usable for the next call. Parameter
// keys are written without the colon: key "ID" fills :ID.
void Exec(const QString &sql, const QVariantMap &params = {})
{
    fb::Query query(&DataMod->IBTransaction, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

// The sales window over the test device on a site database with a retail
// series, its transaction type and the item 1001 at 2.50.
class TillDialogsTest : public DataModTest
{
protected:
    // The base set-up comes first because Exec works on DataMod's transaction. Rows that others
    // refer to are inserted before them: VAT 1 before the item, series 50 before the transaction
    // type that names it, item 1 before its price.
    void SetUp() override
    {
        DataModTest::SetUp();
        // Process-wide state, which outlives the fixture; TearDown puts it back to 0 so that the
        // next test does not inherit site 1.
        MainState().SiteNumber = 1;
        Exec(u"INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, 'A', 24, 24, 1)"_s);
        Exec(u"INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, DS_PRINTMODE, REC_VERSION) "
             "VALUES (50, 'ΑΛΠ', 'Απόδειξη', 0, 'T', 5, 4, 1)"_s);
        Exec(u"INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, PTR_REQDISC, "
             "PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) VALUES (1, 1, 'Λιανική', 'T', 50, 0, 'F', 0, 'F', 1)"_s);
        Exec(u"INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS) VALUES (1, 1, 'Ταμείο 1', 1)"_s);
        Exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES (1, '1001', 'Είδος', "
             "'ΕΙΔΟΣ 1001', 1, CURRENT_DATE)"_s);
        // The price row carries the barcode, the description and the price the tests look for:
        // scanning 1001 leads to IP_ID 1 at 2.5, valid from today.
        Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IT_DESC2, VAT_CODE, DP_NO) "
             "VALUES (1, 1, '1001', 2.5, CURRENT_DATE, 'ΕΙΔΟΣ 1001', 'A', 1)"_s);
    }

    void TearDown() override
    {
        MainState().SiteNumber = 0;
        DataModTest::TearDown();
    }

    // Builds the window without activating it, so a test can still change it before Activate. The
    // connection lambda hands out the address of the fixture's own driver, so the window must not
    // outlive the fixture; the tests hold it in a local variable. An empty login, the default, is
    // what the log-in tests use to start without an operator.
    std::unique_ptr<TRetailDBForm> openWindow(const QString &login = QString())
    {
        driver.SetVatRates({0, 24});
        auto form = std::make_unique<TRetailDBForm>();
        // The unique_ptr owns the form. With delete-on-close left on, closing the window would
        // destroy it and the pointer would delete it a second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ConnectRetailClient = [this] { return &driver; };
        form->CouponPauseMs = 0;
        form->SetLoginText(login);
        return form;
    }

    // Renders the widget to an image in the program folder for a person to look at. The result of
    // save is not tested, so the picture has no influence on whether a test passes.
    static void grab(QWidget &widget, const QString &name)
    {
        widget.grab().save(ProgramFolder() + u"/"_s + name);
    }

    TTestPosDM driver;
    QStringList boxes;
    // Answers Yes where the box offers it and OK otherwise, so a Yes/No question is always
    // confirmed. The texts are kept in the order shown. It is declared after boxes, and therefore
    // destroyed before the list its lambda writes to.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request.text;
        return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
    }};
};

// The price check as the grid window holds it: opened when the engine pushes
// the price-check state, shown the item the engine finds, closed when it pops.
TEST_F(TillDialogsTest, ThePriceCheckShowsTheTypedCodeAndTheItemFound)
{
    auto window = openWindow(u"1"_s);
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    ASSERT_EQ(engine.State(), S::Free);
    // Declared between the window and the spy on purpose: locals are destroyed in reverse order,
    // so the spy whose lambdas use this pointer goes first, then the dialog, then the window it
    // was given.
    std::unique_ptr<TRetailVerifyPriceForm> check;
    HostSpy spy(engine);
    QList<R> passedOn;
    // Records each request that arrives before deciding on it. Opening and closing the price check
    // are answered here with 1 and do not reach the window; anything else goes to the host below,
    // whose answer is returned unchanged.
    spy.command = [&](const QString &text, R code, const TRetailRequestLine *line) -> qint32 {
        passedOn << code;
        if (code == R::StatePushed && engine.State() == S::VerifyPrice) {
            check = std::make_unique<TRetailVerifyPriceForm>(&engine, window.get());
            check->show();
            return 1;
        }
        // The pop is announced while the engine still reports the state being left, which is why
        // the test is for VerifyPrice here just as it is on the push.
        if (code == R::StatePopped && engine.State() == S::VerifyPrice && check) {
            check.reset();
            return 1;
        }
        return spy.Below().Command(text, code, line);
    };
    // The engine reports the found item through this call; with no check open the answer is 0.
    spy.itemPrice = [&](const QString &, qint32, const TItemRec &item) {
        return check ? check->ShowItemPrice(item) : 0;
    };
    window->QueueCommand(u"[VERIFYPRICE]"_s);
    window->FeedQueue();
    ASSERT_TRUE(check) << boxes.join(u'|').toStdString() << int(engine.State()) << window->DisplayLine(1).toStdString()
                       << window->DisplayLine(2).toStdString();
    EXPECT_EQ(check->windowTitle(), u"Έλεγχος Τιμής"_s);
    EXPECT_FALSE(check->EditDesc->focusPolicy() & Qt::TabFocus);
    // Keys typed in the check run through the engine and come back into the barcode edit.
    check->EditDesc->setFocus();
    for (const char key : {'1', '0', '0', '1'})
        QTest::keyClick(check->EditBarCode, key);
    EXPECT_EQ(check->EditBarCode->text(), u"1001"_s);
    // Forgets the requests made while opening and typing, so that the check further down counts
    // those caused by Return alone.
    passedOn.clear();
    QTest::keyClick(check->EditBarCode, Qt::Key_Return);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->EditDesc->text(), u"ΕΙΔΟΣ 1001"_s);
    EXPECT_EQ(check->EditPrice->text(), GridAmount(2, 2.5)) << "with the currency decimals";
    // The code stays selected after the lookup, so the first key of the next code replaces it
    // instead of being appended.
    EXPECT_EQ(check->EditBarCode->selectedText(), u"1001"_s);
    EXPECT_FALSE(passedOn.isEmpty()) << "the engine's requests still reach the sales window";
    check->resize(check->sizeHint().expandedTo(check->size()));
    grab(*check, u"pos_till_price_check.png"_s);
    // Leaving the price check gives the typed keys back to the window.
    window->QueueCommand(u"[CANCEL]"_s);
    // The cancel makes the engine pop the state, and the spy's pop branch then destroys the
    // dialog; nothing in this test closes it directly.
    window->FeedQueue();
    EXPECT_FALSE(check);
    EXPECT_EQ(&spy.Below(), static_cast<TRetailHost *>(window.get())) << "no dialog stands before the window";
}

// The materials of a receipt: line 1 with one material, line 3 with two, line 5 with one.
class MaterialsTest : public TillDialogsTest
{
protected:
    // Fills an in-memory list, not a database table; only the sellers go to the database. Seller 8
    // is inactive so that a test can see it left out. The fields have to exist before Open, and
    // the rows are appended after it.
    void SetUp() override
    {
        TillDialogsTest::SetUp();
        Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) VALUES (6, 'Π6', 'Μαρία Παπαδοπούλου', "
             "'T', 1)"_s);
        Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) VALUES (7, 'Π7', 'Νίκος', 'T', 1)"_s);
        Exec(u"INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) VALUES (8, 'Π8', 'Παλιός', 'F', 1)"_s);
        const auto field = [this](const char *name, TFieldType type, int size, const QString &label, bool visible) {
            TField &f = materials.AddField(QLatin1String(name), type, size);
            f.SetDisplayLabel(label);
            f.SetVisible(visible);
        };
        field("aa", ftInteger, 0, u"αα"_s, true);
        field("srec", ftInteger, 0, u"Πρ."_s, true);
        field("IT_BARCODE", ftString, 25, u"Barcode"_s, true);
        field("IT_DESC2", ftString, 39, u"Περιγραφή"_s, true);
        field("IS_QUANT", ftFloat, 0, u"Ποσ."_s, true);
        field("IS_VALUE", ftFloat, 0, u"Αξία"_s, true);
        field("SL_CODE", ftString, 5, u"Πωλ."_s, true);
        field("SL_DESC", ftString, 35, u"Πωλητής"_s, true);
        // Hidden from the grid but needed by the code: it holds the id of the seller assigned to
        // the row, and stays null until one is assigned.
        field("SL_ID", ftInteger, 0, u"SL_ID"_s, false);
        materials.Open();
        int aa = 0;
        for (const auto &[line, barcode, value] :
             {std::tuple{1, "2001", 1.5}, std::tuple{3, "2002", 2.5}, std::tuple{3, "2003", 3.5}, std::tuple{5, "2004", 4.5}}) {
            materials.Append();
            materials.FieldByName(u"aa"_s).SetAsInteger(++aa);
            materials.FieldByName(u"srec"_s).SetAsInteger(line);
            materials.FieldByName(u"IT_BARCODE"_s).SetAsString(QLatin1String(barcode));
            materials.FieldByName(u"IT_DESC2"_s).SetAsString(u"ΥΛΙΚΟ "_s + QLatin1String(barcode));
            materials.FieldByName(u"IS_QUANT"_s).SetAsFloat(1);
            materials.FieldByName(u"IS_VALUE"_s).SetAsFloat(value);
            materials.Post();
        }
    }

    // Gives id/code/name of a row, such as "7/Π7/Νίκος". The row counts from 0 while RecNo counts
    // from 1, so row 1 is record 2. It reads by index, so the cursor position that the tests check
    // next is not disturbed. A cleared row reads "-1//".
    QString rowSeller(int row)
    {
        return materials.ValueAt(row, materials.FieldByName(u"SL_ID"_s)).toString() + u'/'
               + materials.ValueAt(row, materials.FieldByName(u"SL_CODE"_s)).toString() + u'/'
               + materials.ValueAt(row, materials.FieldByName(u"SL_DESC"_s)).toString();
    }

    TdxMemData materials;
};

// Uses the form without running it modally, so the buttons can be clicked and the list inspected
// between steps. Each seller click works on the list's current record and then moves on, which is
// why the cursor is set again before a particular row is tested.
TEST_F(MaterialsTest, SellerButtonsAssignSellersRowByRowAndTheLinesRowsStandOut)
{
    TRetailMaterialForm form;
    form.UseTouchBar();
    form.SetLine(3);
    form.SetMaterials(&materials);
    form.LoadSellerButtons();
    ASSERT_EQ(form.SellerButtons.size(), 2) << "active sellers only";
    EXPECT_EQ(form.SellerButtons.at(0)->text(), u"Μαρία Παπαδοπούλου"_s);
    EXPECT_EQ(form.windowTitle(), u"Διαχείριση Υλικών"_s);
    using L = TRetailMaterialForm::TRowLook;
    EXPECT_EQ(form.RowLook(0), L::Grey);
    EXPECT_EQ(form.RowLook(1), L::Bold);
    EXPECT_EQ(form.RowLook(2), L::Bold);
    EXPECT_EQ(form.RowLook(3), L::Grey);

    // Locate stops at the first match, record 2. The click that follows therefore writes seller 7
    // into row 1 and leaves the cursor on record 3.
    ASSERT_TRUE(materials.Locate(u"srec"_s, 3));
    form.SellerButtons.at(1)->click();
    EXPECT_EQ(rowSeller(1), u"7/Π7/Νίκος"_s);
    EXPECT_EQ(materials.RecNo(), 3) << "the cursor moves on to the next row";
    form.SellerButtons.at(0)->click();
    EXPECT_EQ(rowSeller(2), u"6/Π6/Μαρία Παπαδοπούλου"_s);
    // Goes back to the row that received seller 7; the clicks have moved the cursor past it.
    materials.SetRecNo(2);
    form.BtnClearSeller->click();
    EXPECT_EQ(rowSeller(1), u"-1//"_s) << "the clear button takes the seller away";
    // A seller deleted after the buttons were made clears the row too.
    Exec(u"DELETE FROM SELLER WHERE SL_ID = 6"_s);
    materials.SetRecNo(3);
    // The button still exists although its seller is gone. The expected "-1//" shows that the
    // click looks the seller up at that moment and does not rely on what was read when the buttons
    // were made.
    form.SellerButtons.at(0)->click();
    EXPECT_EQ(rowSeller(2), u"-1//"_s);
    // The click before moved on to record 4, so one step up lands on 3.
    form.BtnUp->click();
    EXPECT_EQ(materials.RecNo(), 3);

    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.PanButtonTouch->isVisible());
    EXPECT_FALSE(form.BtnOk->isVisible()) << "the touch bar replaces the normal buttons";
    EXPECT_GE(form.height(), 440);
    EXPECT_EQ(form.BtnUp->text(), u" ↑"_s);
    grab(form, u"pos_till_materials.png"_s);
    form.BtnTouchCancel->click();
    EXPECT_EQ(form.result(), int(mrCancel));
    EXPECT_EQ(TRetailMaterialForm(nullptr).RowLook(0), L::Plain) << "no line: every row plain";
}

// EditLineMaterials creates its form itself and blocks until it closes, so the form can be reached
// only from an event that runs inside its loop.
TEST_F(MaterialsTest, TheRequestOpensTheMaterialsOfItsLineAndTouchAcceptCloses)
{
    int shownAt = 0;
    // Queued before the blocking call. The zero-delay timer fires once the dialog's event loop
    // runs, finds the visible form among the top-level widgets, notes the cursor and presses
    // accept.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<TRetailMaterialForm *>(top); form && form->isVisible()) {
                // Read while the form is still open, to capture where the call placed the cursor
                // before showing the rows. Were the form not found, shownAt would stay 0 and the
                // check for 4 would fail.
                shownAt = materials.RecNo();
                EXPECT_EQ(form->Line(), 5);
                form->BtnTouchOk->click();
            }
        }
    });
    EXPECT_EQ(TRetailMaterialForm::EditLineMaterials(nullptr, materials, u"5"_s, false), 1);
    EXPECT_EQ(shownAt, 4) << "the first row of line 5";
    // Re-creating the lines shows nothing; a text that is no number is line 0.
    materials.First();
    EXPECT_EQ(TRetailMaterialForm::EditLineMaterials(nullptr, materials, u"x"_s, true), 1);
    EXPECT_EQ(materials.RecNo(), 1);
}

// A production document that keeps what it was given; it can refuse a barcode.
struct TRecordedProduction
{
    TProductionHeader Header;
    std::vector<TProductionLine> Lines;
    bool Saved = false;
    // Barcode at which AppendLine throws. It is empty by default, which refuses no line that has a
    // barcode.
    QString Refused;
};

class RecordingProduction final : public TProductionDocument
{
public:
    // Keeps a reference, because the document belongs to the code under test and is gone when the
    // test looks at the results; the record must outlive it.
    explicit RecordingProduction(TRecordedProduction &recorded) : m_recorded(recorded) {}
    void Prepare() override {}
    void SetHeader(const TProductionHeader &header) override { m_recorded.Header = header; }
    void AppendLine(const TProductionLine &line) override
    {
        // Throws before storing, so Lines holds what was accepted up to the failure.
        if (line.Barcode == m_recorded.Refused)
            throw std::runtime_error("refused");
        m_recorded.Lines.push_back(line);
    }
    double DocumentValue() override { return 0; }
    void SetComment(const QString &) override {}
    bool Save() override
    {
        m_recorded.Saved = true;
        return true;
    }

private:
    TRecordedProduction &m_recorded;
};

// The receipt's composite item 3001 (components 2001 and 2002) sold once.
TEST_F(MaterialsTest, TheAutomaticProductionTakesSellersAndValuesFromTheMaterialsList)
{
    // The same number serves as IT_ID and IP_ID, so the sale's IP_ID 31 leads to item 31 and its
    // two components. The prices are valid from the day before.
    for (const auto &[id, barcode] : {std::pair{31, "3001"}, std::pair{21, "2001"}, std::pair{22, "2002"}}) {
        Exec(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES (:ID, :CODE, :CODE, :CODE, 1, "
             "CURRENT_DATE)"_s,
             {{u"ID"_s, id}, {u"CODE"_s, QLatin1String(barcode)}});
        Exec(u"INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, VAT_CODE, IP_DATEVALID1) VALUES (:ID, "
             ":ID, :CODE, :CODE, 4, 'A', CURRENT_DATE - 1)"_s,
             {{u"ID"_s, id}, {u"CODE"_s, QLatin1String(barcode)}});
    }
    Exec(u"INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) VALUES (1, 31, 21, 1)"_s);
    // Two pieces of 2002 go into one 3001. With one sold, this becomes the quantity -2 expected on
    // the second production line.
    Exec(u"INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) VALUES (2, 31, 22, 2)"_s);
    Exec(u"INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_VATFLAG, "
         "RC_PRINTED, PA_ID) VALUES (1, 7, 7, CURRENT_DATE, CURRENT_TIME, 0, 50, 0, 0, 1, 'T', 0)"_s);
    Exec(u"INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, IS_DATE, IS_TIME, ACC_ID) "
         "VALUES (1, 1, 7, 0, 31, 1, 9, CURRENT_DATE, CURRENT_TIME, 0)"_s);
    // Gives a seller to the first material alone. The other rows keep a null SL_ID, the case that
    // GetLineSeller answers with 0.
    materials.First();
    materials.Edit();
    materials.FieldByName(u"SL_ID"_s).SetAsInteger(6);
    materials.Post();

    TProductMas1 production;
    production.Request.ReceiptId = 1;
    production.Request.ReceiptPos = 7;
    production.Request.ReceiptDate = QDate::currentDate();
    production.Request.PerLineSeller = true;
    production.Materials = &materials;
    // The argument is the row's running number, not the receipt line: row 2 is barcode 2002 with
    // value 2.5. A missing row gives seller -1 but value 0, so the two lookups report it
    // differently.
    EXPECT_EQ(production.GetLineSeller(1), 6);
    EXPECT_EQ(production.GetLineSeller(2), 0) << "a row without a seller";
    EXPECT_EQ(production.GetLineSeller(5), -1) << "no such row";
    EXPECT_DOUBLE_EQ(production.GetLineValue(2), 2.5);
    EXPECT_DOUBLE_EQ(production.GetLineValue(5), 0);

    TRecordedProduction recorded;
    {
        // The factory is replaced for this block. The lambda refers to recorded, which is
        // therefore declared outside and emptied by assignment later, never replaced by another
        // object.
        const TScopedHook<TProductionDocumentFactory> factory(
            ProductionDocumentFactory(), [&recorded] { return std::make_unique<RecordingProduction>(recorded); });
        ASSERT_EQ(production.CreateProductionDocument(DataMod->IBTransaction), 1);
        // Two components and the composite. The components come first with the sign turned, as
        // they are used up: material 1 worth 1.5 with seller 6 becomes -1.5, and material 2
        // without a seller keeps 0.
        ASSERT_EQ(recorded.Lines.size(), 3u);
        EXPECT_EQ(recorded.Lines[0].SellerId, 6);
        EXPECT_DOUBLE_EQ(*recorded.Lines[0].LineValue, -1.5);
        EXPECT_EQ(recorded.Lines[1].SellerId, 0);
        EXPECT_DOUBLE_EQ(recorded.Lines[1].Quantity, -2);
        EXPECT_EQ(*recorded.Lines[2].Comment, u"3001 - 3001"_s);

        // A document that fails while being built is not saved.
        recorded = {};
        // Refuses the second component, so the failure comes after one line has already been
        // accepted. The call answers 0 instead of letting the exception out.
        recorded.Refused = u"2002"_s;
        EXPECT_EQ(production.CreateProductionDocument(DataMod->IBTransaction), 0);
        EXPECT_FALSE(recorded.Saved);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass goes in every outcome";
}

// An operator "20" with the password "Ok12ab", small letters included, who may
// log in on this computer.
class LoginDialogTest : public TillDialogsTest
{
protected:
    // The stored key is made from the password and a fresh random salt, and the same salt is saved
    // beside it, since checking a typed password needs both. The USERPC row ties operator 20 to
    // the name of the computer running the test.
    void SetUp() override
    {
        TillDialogsTest::SetUp();
        const QString salt = RandomString(16);
        Exec(u"INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_ACTIVE, USER_KEY, USER_SALT) VALUES (20, '20', "
             "'Ταμίας', 1, 'T', :KEY, :SALT)"_s,
             {{u"KEY"_s, EncodeUserKey(OperatorPasswordHash(u"Ok12ab"_s, salt))}, {u"SALT"_s, salt}});
        Exec(u"INSERT INTO USERPC (UPC_ID, UPC_NAME, USER_ID, REC_VERSION) VALUES (1, :NAME, 20, 1)"_s,
             {{u"NAME"_s, GetPCName()}});
    }

    // The engine's operator prompt goes to the log-in dialog, its answers are
    // recorded; every other request goes on to the window.
    void askThroughTheDialog(T_Retail &engine, QWidget *window, QList<qint32> &answers)
    {
        // Held by the fixture because the spy has to stay in place after this function returns.
        // Its lambda keeps references to the engine and to the caller's answers list, so both must
        // live for as long as the engine can ask.
        loginSpy = std::make_unique<HostSpy>(engine);
        HostSpy &spy = *loginSpy;
        spy.command = [&engine, &spy, window, &answers](const QString &text, R code, const TRetailRequestLine *line) -> qint32 {
            if (code == R::UnlockPassword) {
                // Ask blocks, and its answer is appended only when it returns. A prompt raised
                // while the dialog is open therefore appends first: 0 from the inner one, then 1
                // from the dialog.
                answers << TRetailUserForm1::Ask(&engine, window, text);
                return answers.last();
            }
            return spy.Below().Command(text, code, line);
        };
    }
    std::unique_ptr<HostSpy> loginSpy;

    // Returns the visible log-in dialog or null. The steps cannot be given a pointer in advance,
    // as the dialog is created inside Ask.
    static TRetailUserForm1 *openDialog()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<TRetailUserForm1 *>(top); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Runs the steps one after the other while the dialog waits, letting the
    // queued keys reach the engine in between. A dialog the steps leave open is
    // cancelled after a while, so that a failing test ends.
    void whileOpen(QList<std::function<void(TRetailUserForm1 &)>> steps)
    {
        // m_guard is the timer's context object: once the fixture is destroyed the pending call is
        // dropped, so it cannot reach into a later test.
        QTimer::singleShot(10000, &m_guard, [] {
            if (TRetailUserForm1 *dialog = openDialog())
                dialog->done(mrCancel);
        });
        runSteps(std::move(steps));
    }

    // Runs one step for each zero-delay timer and queues itself for the rest. Nothing is queued
    // after the last step, so that step may close the dialog; if an earlier one closes it, the
    // next turn reports a failure and the chain ends.
    static void runSteps(QList<std::function<void(TRetailUserForm1 &)>> steps)
    {
        // The lambda owns the remaining steps and is mutable because takeFirst removes from them.
        QTimer::singleShot(0, [steps = std::move(steps)]() mutable {
            TRetailUserForm1 *dialog = openDialog();
            if (!dialog) {
                ADD_FAILURE() << "the log-in dialog is not open";
                return;
            }
            if (steps.isEmpty())
                return;
            dialog->activateWindow();
            // Focus and key handling depend on the window being active, so the step waits for that
            // first.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            steps.takeFirst()(*dialog);
            // Lets the keys the step queued pass through the engine and back into the edits, so
            // the next step sees their effect.
            QApplication::processEvents();
            if (!steps.isEmpty())
                runSteps(std::move(steps));
        });
    }

    QObject m_guard;
};

// Each step checks what the previous one caused, since a key shows its result only after the
// events between steps. A wrong password comes first: "OK12AB" differs from "Ok12ab" in case alone
// and must be refused without closing the dialog.
TEST_F(LoginDialogTest, TheOperatorLogsInThroughTheSalesKeyboardAndTabActsAsEnter)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    QList<qint32> answers;
    askThroughTheDialog(engine, window.get(), answers);
    whileOpen({[](TRetailUserForm1 &dialog) {
                   EXPECT_EQ(dialog.focusWidget(), dialog.EditUser());
                   QTest::keyClicks(dialog.EditUser(), u"20"_s);
               },
               [](TRetailUserForm1 &dialog) {
                   EXPECT_EQ(dialog.EditUser()->text(), u"20"_s) << "the engine typed the keys back";
                   QTest::keyClick(dialog.EditUser(), Qt::Key_Tab);
               },
               [&engine](TRetailUserForm1 &dialog) {
                   EXPECT_EQ(engine.CurrentInputMode(), 11) << "Tab in the user edit is Enter";
                   EXPECT_EQ(dialog.focusWidget(), dialog.EditPassword);
                   EXPECT_EQ(dialog.CompoUserName()->currentText(), u"Ταμίας"_s);
                   grab(dialog, u"pos_till_login.png"_s);
                   QTest::keyClicks(dialog.EditPassword, u"OK12AB"_s);
               },
               [](TRetailUserForm1 &dialog) { QTest::keyClick(dialog.EditPassword, Qt::Key_Return); },
               [this, &engine](TRetailUserForm1 &dialog) {
                   EXPECT_EQ(engine.State(), S::GetUser) << "the password in other letters is wrong";
                   EXPECT_EQ(boxes, QStringList{u"Λάθος κωδικός χειριστή"_s}) << "and the cashier is told";
                   EXPECT_TRUE(dialog.isVisible()) << "the message ends, the log-in dialog stays";
                   EXPECT_EQ(engine.CurrentInputMode(), 11);
                   EXPECT_TRUE(dialog.EditPassword->text().isEmpty());
                   QTest::keyClicks(dialog.EditPassword, u"Ok12ab"_s);
               },
               [&engine](TRetailUserForm1 &dialog) {
                   EXPECT_EQ(dialog.EditPassword->text(), u"Ok12ab"_s) << "the letters stay as typed";
                   EXPECT_EQ(engine.TypedKeys().size(), 6) << "the engine's input follows for its masked echo";
                   QTest::keyClick(dialog.EditPassword, Qt::Key_Return);
               }});
    window->QueueCommand(u"[LOGIN]"_s);
    window->FeedQueue();
    // Gives the engine up to 50 rounds of events to finish. The limit lets a failed log-in end in
    // the checks below instead of hanging.
    for (int i = 0; i < 50 && engine.State() != S::Free; ++i)
        QApplication::processEvents();
    // The engine's second operator prompt (inside the dialog) opens no second
    // dialog and answers 0; the dialog itself answers 1.
    EXPECT_EQ(answers, (QList<qint32>{0, 1})) << boxes.join(u'|').toStdString();
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_EQ(engine.Receipt.StatusRecord().ClerkCode.text(), u"20"_s);
    EXPECT_EQ(openDialog(), nullptr);
}

// Locked with a receipt open and unlocked through the dialog with the operator's
// password: the status bar names the operator again, nothing of the password is
// left as typed input, and the next scan sells the item.
TEST_F(LoginDialogTest, UnlockingNamesTheOperatorAgainAndTheNextScanSells)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    window->resize(1024, 768);
    T_Retail &engine = window->Engine();
    QList<qint32> answers;
    askThroughTheDialog(engine, window.get(), answers);
    const auto password = [](TRetailUserForm1 &dialog) { QTest::keyClicks(dialog.EditPassword, u"Ok12ab"_s); };
    const auto enter = [](TRetailUserForm1 &dialog) { QTest::keyClick(dialog.EditPassword, Qt::Key_Return); };
    whileOpen({[](TRetailUserForm1 &dialog) { QTest::keyClicks(dialog.EditUser(), u"20"_s); },
               [](TRetailUserForm1 &dialog) { QTest::keyClick(dialog.EditUser(), Qt::Key_Tab); }, password, enter});
    window->QueueCommand(u"[LOGIN]"_s);
    window->FeedQueue();
    for (int i = 0; i < 50 && engine.State() != S::Free; ++i)
        QApplication::processEvents();
    ASSERT_EQ(engine.State(), S::Free) << boxes.join(u'|').toStdString();
    // Kept from before the lock, to compare with the same panel after unlocking.
    const QString name = window->StatusPanel(3);
    ASSERT_EQ(name, u"Ταμίας"_s);

    // Sells one item before locking, so a receipt is open and the engine must return to Sales, not
    // Free, when it is unlocked.
    engine.PlayMacro(u"1001[ENTER][LOCK]"_s);
    ASSERT_EQ(engine.State(), S::Locked);
    EXPECT_EQ(window->StatusPanel(3), QString());
    // The unlock dialog opens after the engine's own requests: the steps start once it shows.
    QTimer shown;
    // Looks for the dialog every 20 ms, because runSteps reports a failure if its first turn finds
    // none.
    QObject::connect(&shown, &QTimer::timeout, [&] {
        if (openDialog()) {
            // Stopped before the steps are queued; otherwise the next tick would queue the
            // password and Enter a second time.
            shown.stop();
            whileOpen({password, enter});
        }
    });
    shown.start(20);
    engine.PlayMacro(u"[UNLOCK]"_s);
    for (int i = 0; i < 50 && engine.State() != S::Sales; ++i)
        QApplication::processEvents();
    ASSERT_EQ(engine.State(), S::Sales) << boxes.join(u'|').toStdString();
    EXPECT_EQ(window->StatusPanel(3), name) << "the operator's name is back";
    EXPECT_EQ(window->StatusPanel(6), QString());
    EXPECT_EQ(engine.TypedKeys(), QString());

    boxes.clear();
    engine.PlayMacro(u"1001[ENTER]"_s);
    // Counts committed lines: one item sold before the lock and one after it make 2.
    int lines = 0;
    for (const auto &line : engine.Receipt.Lines())
        lines += line.rec.Committed ? 1 : 0;
    EXPECT_EQ(lines, 2) << "the item scanned after unlocking";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

// Takes the other way in: the operator is picked by name, which has to fill in the code and move
// on to the password without Enter, and the OK button stands in for Return.
TEST_F(LoginDialogTest, PickingTheNameAsksForThePasswordAndOkEntersIt)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    QList<qint32> answers;
    askThroughTheDialog(engine, window.get(), answers);
    whileOpen({[](TRetailUserForm1 &dialog) {
                   const int row = dialog.CompoUserName()->findText(u"Ταμίας"_s);
                   // A failed ASSERT leaves this step's lambda, not the test; findText gives -1
                   // when the name is missing.
                   ASSERT_GE(row, 0);
                   dialog.CompoUserName()->setCurrentIndex(row);
                   // setCurrentIndex does not emit activated, which Qt sends for a choice made by
                   // the user, so the test emits it to stand for the pick.
                   Q_EMIT dialog.CompoUserName()->activated(row);
               },
               [&engine](TRetailUserForm1 &dialog) {
                   EXPECT_EQ(dialog.EditUser()->text(), u"20"_s);
                   EXPECT_EQ(engine.CurrentInputMode(), 11);
                   EXPECT_EQ(dialog.focusWidget(), dialog.EditPassword);
                   QTest::keyClicks(dialog.EditPassword, u"Ok12ab"_s);
               },
               [](TRetailUserForm1 &dialog) { dialog.BtnOk->click(); }});
    window->QueueCommand(u"[LOGIN]"_s);
    window->FeedQueue();
    for (int i = 0; i < 50 && engine.State() != S::Free; ++i)
        QApplication::processEvents();
    EXPECT_EQ(answers, QList<qint32>{1}) << boxes.join(u'|').toStdString();
    EXPECT_EQ(engine.State(), S::Free);
    EXPECT_EQ(engine.Receipt.StatusRecord().ClerkCode.text(), u"20"_s);
}

// The steps are queued first but run inside the Ask call near the end. The dialog stands above the
// spy while open, so passedOn shows just the requests it lets through.
TEST_F(LoginDialogTest, ClearBackspaceAndCancelRequests)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    HostSpy spy(engine);
    QList<R> passedOn;
    spy.command = [&](const QString &text, R code, const TRetailRequestLine *line) {
        passedOn << code;
        return spy.Below().Command(text, code, line);
    };
    // Set before the dialog opens: mode 11 is the password prompt and mode 10, used further down,
    // the operator prompt. The mode decides which edit Backspace and Clear act on.
    engine.SetInputMode(11);
    whileOpen({[&](TRetailUserForm1 &dialog) {
                   EXPECT_EQ(dialog.focusWidget(), dialog.EditPassword) << "input mode 11 starts in the password";
                   dialog.SendKeys(u"12"_s);
                   EXPECT_EQ(engine.Request(R::Backspace), 0);
                   EXPECT_EQ(dialog.EditPassword->text(), u"1"_s);
                   // Puts text into the engine's own input as well, so the checks after Clear show
                   // that both the edit and the engine's typed keys are emptied.
                   engine.SetInputText(u"1"_s);
                   engine.Request(R::Clear);
                   EXPECT_TRUE(dialog.EditPassword->text().isEmpty());
                   EXPECT_TRUE(engine.TypedKeys().isEmpty());
                   EXPECT_EQ(window->DisplayLine(1), u"ΚΩΔΙΚΟΣ (PASSWORD) ?"_s);
                   engine.SetInputMode(10);
                   dialog.EditUser()->setText(u"20"_s);
                   engine.Request(R::Clear);
                   EXPECT_TRUE(dialog.EditUser()->text().isEmpty());
                   EXPECT_EQ(window->DisplayLine(1), u"ΧΕΙΡΙΣΤΗΣ ?"_s);
                   EXPECT_FALSE(passedOn.contains(R::Backspace) || passedOn.contains(R::Clear))
                       << "the dialog took these requests";
                   passedOn.clear();
                   EXPECT_EQ(engine.Request(R::Logout), 0);
                   EXPECT_EQ(passedOn, QList<R>{R::Logout}) << "others go on to the window";
                   // Ends the dialog, and with it the blocking Ask below, which then answers -1.
                   engine.Request(R::Cancel);
               }});
    EXPECT_EQ(TRetailUserForm1::Ask(&engine, window.get(), u"20"_s), -1);
    passedOn.clear();
    // Repeats the same request with the dialog gone. This time it reaches the spy, which shows
    // that the dialog has left the chain of hosts.
    engine.Request(R::Cancel);
    EXPECT_EQ(passedOn, QList<R>{R::Cancel}) << "the window has its requests back";
}

} // namespace
