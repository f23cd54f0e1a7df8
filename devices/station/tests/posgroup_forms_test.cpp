/*
 * Drives the forms that edit a group's settings, tie a station to a group and choose its printer
 * model, then checks what they leave behind. The cases seed rows with SQL, open a form through the
 * fixture or build it themselves, work its widgets and datasets by code and let the form store the
 * result. Stored values are read back through committed() rather than from the widgets, so a form
 * that only looks right still fails. The closing parameterised case saves no record; it lays the
 * group window out at a fixed size and inspects each page.
 */
#include "devices/station/PosPrForms.h"
#include "devices/station/PosSetupForm.h"
#include "devices/station/StationRegistration.h"

#include <core/appfolder.h>
#include <testsupport/forms/itemsidefixture.h>

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/ParamForms.h>
#include <devices/holders/RetailClientDM.h>
#include <devices/station/Cash2Form.h>
#include <devices/holders/T_TerminalsDM.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <testsupport/scopedhook.h>
#include <core/widgets/fButton.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class PosGroupFormsTest : public ItemSideTest
{
protected:
    // The base SetUp has to come first, since registry is dereferenced right after it. Registering
    // here lets open() find the forms by class name in each case.
    void SetUp() override
    {
        ItemSideTest::SetUp();
        RegisterStationForms(*registry);
    }

    // Throws instead of using ASSERT_NE because GoogleTest's fatal assertions only compile in
    // functions returning void. The exception fails the case before a null form is dereferenced.
    TPosSetupForm &groups()
    {
        auto *form = qobject_cast<TPosSetupForm *>(&open("TPosSetupForm"));
        if (!form)
            throw std::runtime_error("not the group window");
        return *form;
    }

    // Marks the form modified by hand, so the save does not depend on whether a change made by
    // code was noticed. Pending events run before the caller looks at the database or the widgets.
    bool save(T_GenForm &form)
    {
        form.SetModified(true);
        const bool saved = form.SaveRecord();
        QApplication::processEvents();
        return saved;
    }
};

TEST_F(PosGroupFormsTest, InformationalPrintsAreStoredAsSuppressionBits)
{
    TPosSetupForm &form = groups();
    ASSERT_TRUE(form.PosSetupFDS->Locate(QStringLiteral("PS_ID"), 1));
    QApplication::processEvents();
    EXPECT_TRUE(form.PrintOperatorBox->isChecked()) << "the new database's group makes every print";
    // The boxes say "print" while the column says "suppress", so the stored value is the inverse:
    // three unticked boxes give 1 + 2 + 4 = 7, and ticking them again gives 0.
    for (QCheckBox *box : {form.PrintOperatorBox, form.PrintTillLockBox, form.PrintDrawerBox})
        box->setChecked(false);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT PS_PRINTFLAG FROM POSSETUP WHERE PS_ID = 1")).toInt(), 7);
    for (QCheckBox *box : {form.PrintOperatorBox, form.PrintTillLockBox, form.PrintDrawerBox})
        box->setChecked(true);
    form.Ean8Check->setChecked(true);
    form.Ean13Check->setChecked(false);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT PS_PRINTFLAG FROM POSSETUP WHERE PS_ID = 1")).toInt(), 0);
    // Compared as text because the check flags are a string of three characters; read as a number,
    // "010" would lose its leading zero.
    EXPECT_EQ(committed(QStringLiteral("SELECT PS_BARCODECHECK FROM POSSETUP WHERE PS_ID = 1")).toString(),
              QStringLiteral("010"));
}

TEST_F(PosGroupFormsTest, NewGroupTakesTheDefaultsAndPriceBoxesFollowTheFlag)
{
    TPosSetupForm &form = groups();
    form.GoInsert();
    ASSERT_EQ(form.PosSetupFDS->State(), dsInsert);
    form.PosSetupFDS->FieldByName(QStringLiteral("PS_DESC")).SetAsString(QStringLiteral("Νέα"));
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // The case does not know the PS_ID given to the new row, so it finds the row by the
    // description it typed.
    const QString where = QStringLiteral(" FROM POSSETUP WHERE PS_DESC = 'Νέα'");
    EXPECT_EQ(committed(QStringLiteral("SELECT PS_SCROLLMESSAGE") + where).toString(),
              QStringLiteral("*** KESTRANO *** ORVANTA Retail Applications "));
    // One query checks seven defaults in column order: timer 30, price flag 2, type 0, discount
    // question F, font size 3, euro mode 2, sweep days 14. In SQL a NULL operand makes the whole
    // concatenation NULL, so one default left unset fails the comparison.
    EXPECT_EQ(committed(QStringLiteral("SELECT PS_DISPLAYTIMER || '/' || PS_PRICEFLAG || '/' || PS_TYPE || '/' || "
                                       "PS_ASKDISCOUNT || '/' || PS_FONTSIZE || '/' || PS_EUROMODE || '/' || PS_SWEEPDAYS")
                        + where)
                  .toString(),
              QStringLiteral("30/2/0/F/3/2/14"));
    EXPECT_TRUE(form.PriceChangeBox->isChecked());
    EXPECT_TRUE(form.PriceZeroBox->isChecked());
    EXPECT_FALSE(form.PriceMarkedBox->isChecked());

    // This change goes past the form, so the dataset is closed and reopened to fetch it and
    // LoadParams brings the widgets in line. Flag 3 unticks the price change box and disables the
    // two that depend on it, and the stored font size 1 appears as the entry "0".
    execute(QStringLiteral("UPDATE POSSETUP SET PS_PRICEFLAG = 3, PS_FONTSIZE = 1 WHERE PS_ID = 1"));
    form.PosSetupFDS->Close();
    form.PosSetupFDS->Open();
    ASSERT_TRUE(form.PosSetupFDS->Locate(QStringLiteral("PS_ID"), 1));
    form.LoadParams();
    EXPECT_FALSE(form.PriceChangeBox->isChecked());
    EXPECT_FALSE(form.PriceZeroBox->isEnabled());
    EXPECT_FALSE(form.PriceMarkedBox->isEnabled());
    EXPECT_EQ(form.FontSize->currentText(), QStringLiteral("0"));
}

TEST_F(PosGroupFormsTest, TypedPaymentModeNumberCreatesItsRowOnSave)
{
    // Inserted before the window opens, so that its payment mode dataset already lists mode 5.
    // ROWS 1 keeps the insert to a single row if several kinds have type 2.
    execute(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) "
                           "SELECT 5, 5, 'Κάρτα', 1, PK_ID FROM PAYKIND WHERE PK_TYPE = 2 ROWS 1"));
    TPosSetupForm &form = groups();
    ASSERT_TRUE(form.PosSetupFDS->Locate(QStringLiteral("PS_ID"), 1));
    QApplication::processEvents();
    ASSERT_TRUE(form.PayModeFDS->Locate(QStringLiteral("PM_ID"), 5));
    form.PayModeFDS->Edit();
    form.PayModeFDS->FieldByName(QStringLiteral("PP_NO")).SetAsInteger(3);
    form.PayModeFDS->Post();
    // Post only reaches the dataset. The table must still be empty here, which shows that the row
    // is written by the form's save and not by leaving the grid row.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSPAYMODE")).toInt(), 0);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT PP_NO FROM POSPAYMODE WHERE PS_ID = 1 AND PM_ID = 5")).toInt(), 3);
}

TEST_F(PosGroupFormsTest, ConnectionFormStoresGroupOneWhenNoneIsChosen)
{
    // Starts with no group and menu 0, so the 1 and the 4 found later can only come from the save.
    // The final row count shows that the existing row was updated and no second one added.
    execute(QStringLiteral("UPDATE RETAILCLIENT SET PS_ID = NULL, RC_MENU = 0"));
    auto *form = qobject_cast<TPosPrForm *>(&open("TPosPrForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GroupBox->currentIndex(), -1);
    form->MenuEdit->setValue(4);
    ASSERT_TRUE(save(*form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT PS_ID FROM RETAILCLIENT")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_MENU FROM RETAILCLIENT")).toInt(), 4);
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_TYPE FROM RETAILCLIENT")).toInt(), 100) << "the model stays";
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RETAILCLIENT")).toInt(), 1);
}

TEST_F(PosGroupFormsTest, ApplicationFormStoresBothGroups)
{
    execute(QStringLiteral("INSERT INTO POSSETUP (PS_ID, PS_DESC) VALUES (2, 'Δεύτερη')"));
    execute(QStringLiteral("INSERT INTO POSGROUP (PG_ID, PG_CODE, PG_DESC) VALUES (7, 'T7', 'Αφή')"));
    TPosAppPrForm form;
    // The form is a local variable, so its pointer is taken out of the fixture's list again at the
    // end, before the form is destroyed.
    windows.append(&form);
    QString opened;
    form.OpenGroupForm = [&opened](const QString &condition) { opened = condition; };
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.PosGroup->currentText(), QStringLiteral("Ομάδα 1"));
    form.PosGroup->setCurrentIndex(1);
    form.TouchGroup->setCurrentIndex(0);
    // There is no separate save in this case: the button itself stores both choices and then asks
    // for the group window. Index 1 is group 2, hence the condition "PS_ID =2"; the touch group 7
    // goes to APPINFO.
    form.PrmBtnClick();
    EXPECT_EQ(opened, QStringLiteral("PS_ID =2"));
    EXPECT_EQ(committed(QStringLiteral("SELECT PS_ID FROM RETAILCLIENT")).toInt(), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'POS_GROUP'")).toInt(), 7);
    windows.removeAll(&form);
}

// A fiscal printer model a station can drive.
class NamedDriver final : public T_PointOfSalesDM
{
public:
    explicit NamedDriver(const QString &name)
    {
        ModelName = name;
        m_settings.Mode = 2;
        // Filled with non-zero bytes so that these defaults cannot be mistaken for the empty
        // Params the dialog is expected to carry.
        DefaultParams = QByteArray(106, '\x01');
    }
};

TEST_F(PosGroupFormsTest, ChangingTheModelOpensItsDialogOnTheModelsDefaults)
{
    // The three objects are reached through free functions and outlive the case, so each is put
    // under a hook before the first Register changes it.
    const TScopedHook<TFiscalDriverFactory> factory{FiscalDriverFactory()};
    const TScopedHook<THolderFactory> holders{DeviceHolderFactory()};
    const TScopedHook<TParamFormRegistry> dialogs{FiscalParamForms()};
    FiscalDriverFactory().Register(1, [] { return std::make_unique<NamedDriver>(QStringLiteral("Άλλο POS")); });
    FiscalDriverFactory().Register(254, [] { return std::make_unique<NamedDriver>(QStringLiteral("Βασικό POS")); });
    DeviceHolderFactory().Register(HolderKind::RetailClient, [] { return std::make_unique<TRetailClientDM>(); });
    InstallStationHooks();
    // Gives the old model parameters of its own; they must not be handed on once the model changes
    // from 254 to 1.
    execute(QStringLiteral("UPDATE RETAILCLIENT SET RC_TYPE = 254, RC_DATA = x'0203'"));

    auto *form = qobject_cast<TPosPrForm *>(&open("TPosPrForm"));
    ASSERT_NE(form, nullptr);
    // Hides the fixture's member of the same name from here on, so the open() call has to stay
    // above it.
    TTerminalDevicesDM registry;
    form->Registry = &registry;
    EXPECT_EQ(form->PosType->currentText(), QStringLiteral("Βασικό POS"));
    form->PosType->setCurrentIndex(form->PosType->findText(QStringLiteral("Άλλο POS")));
    // Setting the index by code does not raise the combo box's activated signal, so the handler is
    // called directly.
    form->PosTypeChanged();

    bool bindingDisabled = false;
    // Starts non-empty, so the isEmpty check below cannot pass unless the callback really ran.
    QByteArray shownParams = "unset";
    QString dialogClass;
    // The values are copied out while the dialog exists, as the device is gone after PrmBtnClick.
    // Although the answer is Cancel, RC_TYPE is 1 afterwards: the model is stored independently of
    // how the dialog ends.
    form->ExecDialog = [&](T_ModalForm &dialog) {
        dialogClass = QString::fromLatin1(dialog.metaObject()->className());
        bindingDisabled = !dialog.findChild<QWidget *>(QStringLiteral("BottomPanel"))->isEnabled();
        shownParams = qobject_cast<T_Cash2Form *>(&dialog)->Device->Params;
        return int(mrCancel);
    };
    form->PrmBtnClick();
    EXPECT_EQ(dialogClass, QStringLiteral("T_Cash2Form"));
    EXPECT_TRUE(bindingDisabled);
    EXPECT_TRUE(shownParams.isEmpty()) << "the new model starts from its own defaults";
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_TYPE FROM RETAILCLIENT")).toInt(), 1);
    EXPECT_EQ(registry.RetailClient, nullptr) << "the station's device lives only for the dialog";
}

// "Ομάδες POS" opened on a screen of 1024 x 768: the window takes the size it asks
// for as far as the screen's work area (1024 x 740 under a panel) has room, as the
// program's modal frame does, and then no page scrolls, either way, and every key
// of the keyboard page shows its whole legend. With the group on the plain till and
// on the touch screen, whose page then shows its key layout.
class PosGroupsAt1024 : public PosGroupFormsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(PosGroupsAt1024, EveryPageShowsWholeWithoutScrolling)
{
    execute(QStringLiteral("UPDATE POSSETUP SET PS_TOUCHMODE = %1 WHERE PS_ID = 1").arg(GetParam()));
    TPosSetupForm &form = groups();
    // The program's frame around a window that is not a dialog.
    QDialog frame;
    auto *layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&form);
    frame.resize(form.size());
    frame.show();
    QApplication::processEvents();
    // Grows first and cuts second. A 900 x 600 frame with a hint of 1100 x 700 becomes 1100 x 700
    // and then 1024 x 700; the other order could end up larger than the work area.
    frame.resize(frame.size().expandedTo(form.sizeHint()).boundedTo(QSize(1024, 740)));
    QApplication::processEvents();
    QTabWidget *pages = form.Pages;
    for (int i = 0; i < pages->count(); ++i) {
        // Each page has to be the current one while it is measured, because the checks below skip
        // widgets that are not visible.
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        const QString page = pages->tabText(i);
        frame.grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("posgroups_%1_%2.png").arg(GetParam()).arg(i)));
        for (const QAbstractScrollArea *area : frame.findChildren<QAbstractScrollArea *>()) {
            // A list scrolls through its rows; a page or a panel of controls must not scroll.
            if (!area->isVisible() || qobject_cast<const QAbstractItemView *>(area))
                continue;
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << page.toStdString() << ": scrolls sideways";
            EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << page.toStdString() << ": scrolls down";
        }
        // A legend must leave four pixels of the key's width free: on a key 40 pixels wide it may
        // take at most 36.
        for (const TFClrBtn *key : pages->currentWidget()->findChildren<TFClrBtn *>()) {
            if (key->isVisible()) {
                EXPECT_LE(key->fontMetrics().horizontalAdvance(key->Caption()), key->width() - 4)
                    << page.toStdString() << ": " << key->Caption().toStdString();
            }
        }
    }
    // The layout made the form a child of the local frame, whose destructor deletes its children.
    // Detaching it first leaves the window alive for the fixture that opened it.
    layout->removeWidget(&form);
    form.setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(TouchModes, PosGroupsAt1024, ::testing::Values(0, 1));

} // namespace
