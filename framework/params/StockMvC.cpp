/*
 * Asks for confirmation and then replaces the next year's opening stock values with the closing
 * cost of the current year. The constructor settles both years: the current one comes from the
 * main state, the next one is whichever contains the day after it ends. The OK button then runs
 * the three TYearClose steps in order, moving the progress bar after each, and the text of
 * Failure() decides which message and result close the dialog.
 */
#include "StockMvC.h"

#include "FiscalYears.h"
#include "YearClose.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// "code - name" of a year, and its last day; empty for no year.
QString describeYear(int yearId, QDate *lastDay = nullptr)
{
    if (!DataMod || yearId == 0)
        return {};
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("SELECT FY_CODE, FY_NAME, FY_DATE2 FROM FISCALYEAR WHERE FY_ID = :FY_ID"));
    query.setParam(QStringLiteral("FY_ID"), yearId);
    query.execute();
    // An id with no stored year gives an empty text and leaves lastDay untouched, hence still
    // invalid for the constructor.
    if (!query.next())
        return {};
    if (lastDay)
        *lastDay = query.asDate(2);
    return query.asString(0).trimmed() + QStringLiteral(" - ") + query.asString(1);
}

} // namespace

TMoveStockCost::TMoveStockCost(QWidget *parent) : T_ModalForm(parent)
{
    setObjectName(QStringLiteral("MoveStockCost"));
    setWindowTitle(tr("Μεταφορά Κόστους Αποθήκης σε Αξία Απογραφής"));
    auto *explanation = new QLabel(tr("Η διαδικασία αυτή αντικαθιστά την αξία απογραφής της επόμενης χρήσης με το "
                                      "κόστος υπόλοιπου της τρέχουσας. Δεν επηρεάζει τις ποσότητες, αλλά μόνο την "
                                      "αξία "),
                                   PanClient);
    explanation->setWordWrap(true);
    EdCurrent = new QLineEdit(PanClient);
    EdCurrent->setReadOnly(true);
    EdNext = new QLineEdit(PanClient);
    EdNext->setReadOnly(true);
    Progress = new QProgressBar(PanClient);
    Progress->setRange(0, 3);
    Progress->setValue(0);
    auto *layout = new QFormLayout(PanClient);
    layout->addRow(explanation);
    layout->addRow(tr("Τρέχουσα Χρήση"), EdCurrent);
    layout->addRow(tr("Επόμενη Χρήση"), EdNext);
    layout->addRow(Progress);

    m_currentYearId = MainState().FiscalYearId;
    QDate lastDay;
    const QString current = describeYear(m_currentYearId, &lastDay);
    // A year id that is not found is reset to 0, which makes BtnOkClick refuse to start.
    if (current.isEmpty())
        m_currentYearId = 0;
    // The years are linked by date and not by id: a year ending on 31 December leads to the one
    // that contains 1 January.
    if (m_currentYearId != 0 && lastDay.isValid())
        m_nextYearId = FindFiscalYearOf(lastDay.addDays(1));
    EdCurrent->setText(current);
    EdNext->setText(describeYear(m_nextYearId));

    // Removes the connections from the button to this dialog made by the base class, so a click
    // runs only BtnOkClick and nothing else closes the dialog first.
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TMoveStockCost::BtnOkClick);
}

TMoveStockCost::~TMoveStockCost() = default;

void TMoveStockCost::BtnOkClick()
{
    if (m_currentYearId == 0 || m_nextYearId == 0) {
        ShowMessageKind(tr("Δεν έχει ορισθεί περίοδος χρήσης"), QString(), MessageIcon::Warning);
        done(mrCancel);
        return;
    }
    if (AskQuestion(tr("ΠΡΟΣΟΧΗ. Η αξία απογραφής θα αντικατασταθεί. Επιβεβαίωση"), QString(), mrNo) != mrYes) {
        done(mrCancel);
        return;
    }
    TYearClose close(m_currentYearId, m_nextYearId);
    // Each step depends on the one before: old closing rows must go before new ones are inserted,
    // and the carry reads the inserted rows.
    if (close.DeleteClosingRows()) {
        Progress->setValue(1);
        if (close.InsertClosingRows()) {
            Progress->setValue(2);
            // The return value is a count of updated rows, so rows that could not be updated show
            // up only in Failure(), tested below.
            close.CarryCostToNextYear();
            Progress->setValue(3);
        }
    }
    // A failed step is told as such, never as finished.
    if (!close.Failure().isEmpty()) {
        ShowMessageKind(tr("Η μεταφορά κόστους δεν ολοκληρώθηκε.") + QStringLiteral("\r\n") + close.Failure(),
            QString(), MessageIcon::Error);
        done(mrCancel);
        return;
    }
    ShowMessageKind(tr("Η μεταφορά κόστους ολοκληρώθηκε."), QString(), MessageIcon::Information);
    done(mrOk);
}
