/*
 * Two modal windows push VAT rates into stored data: one writes them into the document lines of a
 * date range, the other reprices the items for new rates. Each constructor prepares the
 * transaction and the rate rows, and FormCreate then fills those rows from the VAT categories. OK
 * reads the rows back as numbers and passes them, with the window's transaction and a gauge
 * callback, to the routine that does the work. The first window closes whether the run worked or
 * failed, while the second stays open after a failure so that it can be tried again.
 */
#include "ReUpdateItemPriceForm.h"
#include "ReUpdateVatForm.h"

#include "VatRateRows.h"

#include <core/data/DataMod.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/numbers/NumberFormat.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/VatForm.h>

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace reupdatevatforms {

void PrepareTransaction(fb::Transaction &transaction)
{
    // With read committed and rec_version a query reads the latest committed version of a row
    // instead of blocking on a pending one; wait makes a conflicting update queue for the lock
    // rather than fail at once.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    if (DataMod)
        transaction.setConnection(&DataMod->IBase);
}

double NormalRate(const TVatCategory &category)
{
    // This and the next two functions are handed to TVatRateRows::Show as plain function pointers,
    // so they must keep this signature and cannot carry state.
    return category.Rate;
}

double IslandRate(const TVatCategory &category)
{
    return category.Rate2;
}

double RaisedRate(const TVatCategory &category)
{
    return NewVatRate(category.Rate);
}

// Moves the gauge of 100 steps as the run goes.
TVatProgress GaugeProgress(QProgressBar *gauge)
{
    // The callback keeps the bare gauge pointer, so the gauge must outlive the run that calls it.
    return [gauge](int done, int total) {
        // The product is taken in 64 bits so that large line counts cannot overflow: 3 done of 8
        // gives 300 / 8 = 37. A total of 0 shows a full gauge and avoids the division.
        gauge->setValue(total > 0 ? int(qint64(done) * 100 / total) : 100);
        // The run blocks the event loop, so painting is let through here; user input is held back
        // so that no click can re-enter the window halfway.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// The VAT table with the new rates for the user to see: no buttons, and its grid
// cannot be edited.
void ShowNewVatRates(QWidget *owner)
{
    auto *vat = new TVatForm(owner);
    vat->PanButton->hide();
    vat->MasterGrid->SetReadOnly(true);
    vat->MasterGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A false result means that nothing took the window over, so it is deleted here.
    if (!FormRegistry().ShowChild(vat, -1))
        delete vat;
}

} // namespace reupdatevatforms

TReUpdateVatForm::TReUpdateVatForm(QWidget *parent)
    : T_ModalForm(parent)
{
    using namespace reupdatevatforms;
    setObjectName(QStringLiteral("ReUpdateVatForm"));
    setWindowTitle(tr("Επανενημέρωση ΦΠΑ κινήσεων"));
    PrepareTransaction(Transaction);
    auto *layout = new QVBoxLayout(PanClient);
    Rates = new TVatRateRows(tr("Κανονικό"), tr("Νήσων"), PanClient);
    layout->addWidget(Rates);
    auto *dates = new QFormLayout;
    Date1 = new TDateEdit(PanClient);
    Date2 = new TDateEdit(PanClient);
    for (QDateEdit *date : {Date1, Date2}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    dates->addRow(tr("Από"), Date1);
    dates->addRow(tr("Εως"), Date2);
    layout->addLayout(dates);
    Gauge = new QProgressBar(PanClient);
    Gauge->setRange(0, 100);
    Gauge->hide();
    layout->addWidget(Gauge);
    // Has to come before the connect below, since it drops every connection from the button to
    // this window; afterwards BtnOkClick alone answers the click.
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TReUpdateVatForm::BtnOkClick);
}

TReUpdateVatForm::~TReUpdateVatForm() = default;

void TReUpdateVatForm::FormCreate()
{
    using namespace reupdatevatforms;
    T_ModalForm::FormCreate();
    // Both ends start on the working date, so an untouched range covers that single day.
    const QDate today = GetWorkingDate().date();
    Date1->setDate(today);
    Date2->setDate(today);
    if (DataMod)
        Rates->Show(ShownVatCategories(Transaction), NormalRate, IslandRate);
}

void TReUpdateVatForm::BtnOkClick()
{
    using namespace reupdatevatforms;
    Gauge->show();
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    // Lives outside the block so that the wait cursor is already gone when the message opens.
    QString failure;
    {
        const TCursorGuard wait;
        try {
            ReUpdateLineVatRates(Transaction, Rates->Shown(), Date1->date(), Date2->date(), GaugeProgress(Gauge));
        } catch (const std::exception &error) {
            // The run was rolled back and the job stays to be done.
            failure = QString::fromUtf8(error.what());
        }
    }
    // The same words as the other re-updates.
    if (failure.isEmpty())
        ShowMessageKind(QCoreApplication::translate("TReUpdateForm", "Η επανενημέρωση ολοκληρώθηκε."),
            QString(), MessageIcon::Information);
    else
        ShowMessageKind(failure, QString(), MessageIcon::Error);
    done(mrOk);
}

TReUpdateItemPriceForm::TReUpdateItemPriceForm(QWidget *parent)
    : T_ModalForm(parent)
{
    using namespace reupdatevatforms;
    setObjectName(QStringLiteral("ReUpdateItemPriceForm"));
    setWindowTitle(tr("Επανενημέρωση Τιμών - ΦΠΑ"));
    PrepareTransaction(Transaction);
    auto *layout = new QVBoxLayout(PanClient);
    Rates = new TVatRateRows(tr("Απο ΦΠΑ"), tr("Σε ΦΠΑ"), PanClient);
    layout->addWidget(Rates);
    Gauge = new QProgressBar(PanClient);
    Gauge->setRange(0, 100);
    Gauge->hide();
    layout->addWidget(Gauge);
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TReUpdateItemPriceForm::BtnOkClick);
}

TReUpdateItemPriceForm::~TReUpdateItemPriceForm() = default;

void TReUpdateItemPriceForm::FormCreate()
{
    using namespace reupdatevatforms;
    T_ModalForm::FormCreate();
    if (DataMod)
        Rates->Show(ShownVatCategories(Transaction), NormalRate, RaisedRate);
    // Must follow Show, because it compares the texts just filled in. With no categories there is
    // no difference, so OK then does nothing.
    m_nothing = Rates->SameTexts();
}

void TReUpdateItemPriceForm::BtnOkClick()
{
    using namespace reupdatevatforms;
    if (m_nothing)
        return;
    if (AskQuestion(tr("ΠΡΟΣΟΧΗ. Οι τιμές των ειδων θα μεταβληθούν. Επιβεβαίωση"), QString(), mrNo) != mrYes)
        return;
    Gauge->show();
    BtnOk->setEnabled(false);
    BtnCancel->setEnabled(false);
    try {
        const TCursorGuard wait;
        // Shown() carries the left column in Rate and the right one in Rate2, here the present
        // rate and the raised one.
        RepriceForNewVatRates(Transaction, Rates->Shown(), ProgramNumberFormat().currencyDecimals, GaugeProgress(Gauge));
    } catch (const std::exception &error) {
        // The cursor guard was unwound with the try block, so the message shows with the normal
        // cursor.
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        Gauge->hide();
        BtnOk->setEnabled(true);
        BtnCancel->setEnabled(true);
        return;
    }
    ShowMessageKind(tr("Επιβεβαίωση αλλαγής ΦΠΑ"), QString(), MessageIcon::Information);
    // Owned by this window's parent, because the dialog itself closes on the next line.
    ShowNewVatRates(parentWidget());
    done(mrOk);
}
