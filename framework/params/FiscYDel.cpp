/*
 * Lets the user pick a fiscal year and deletes it through DeleteFiscalYear after two
 * confirmations. LoadYears reads the years once into m_years and fills both combo boxes in the
 * same order, so one index stands for the same year in all three. ShowYear keeps the boxes and the
 * date fields in step, whichever box was used. BtnOkClick turns the index into a key, runs the
 * deletion with progress and closes the dialog.
 */
#include "FiscYDel.h"

#include "FiscalYears.h"

#include <core/data/DataMod.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

TFiscalYearDelete::TFiscalYearDelete(QWidget *parent) : T_ModalForm(parent)
{
    setObjectName(QStringLiteral("FiscalYearDelete"));
    setWindowTitle(tr("Διαγραφή Χρήσης"));
    CbCode = new QComboBox(PanClient);
    CbCode->setObjectName(QStringLiteral("CbCode"));
    CbName = new QComboBox(PanClient);
    CbName->setObjectName(QStringLiteral("CbName"));
    EdDate1 = new QLineEdit(PanClient);
    EdDate1->setReadOnly(true);
    EdDate2 = new QLineEdit(PanClient);
    EdDate2->setReadOnly(true);
    Progress = new QProgressBar(PanClient);
    // The maximum equals the number of deletion steps, so the step passed to the callback serves
    // directly as the bar's value.
    Progress->setRange(0, FiscalYearDeleteSteps);
    Progress->setValue(0);

    auto *layout = new QFormLayout(PanClient);
    layout->addRow(tr("Χρήση"), CbCode);
    layout->addRow(tr("Περιγραφή"), CbName);
    layout->addRow(tr("Έναρξη"), EdDate1);
    layout->addRow(tr("Λήξη"), EdDate2);
    layout->addRow(Progress);

    // Filled before the signals are connected: the first item added to an empty combo box becomes
    // current and would call ShowYear while the other box is still empty.
    LoadYears();
    connect(CbCode, &QComboBox::currentIndexChanged, this, &TFiscalYearDelete::ShowYear);
    connect(CbName, &QComboBox::currentIndexChanged, this, &TFiscalYearDelete::ShowYear);
    ChooseYear(MainState().FiscalYearId);

    // Drops the connections already made from the button to this form, so that a click runs
    // BtnOkClick and no inherited handler beside it.
    disconnect(BtnOk, nullptr, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TFiscalYearDelete::BtnOkClick);
}

TFiscalYearDelete::~TFiscalYearDelete() = default;

void TFiscalYearDelete::LoadYears()
{
    if (!DataMod)
        return;
    fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT * FROM FISCALYEAR ORDER BY FY_DATE1"));
    query.execute();
    while (query.next()) {
        m_years.append({query.value(QStringLiteral("FY_ID")).toInt(), query.value(QStringLiteral("FY_CODE")).toString(),
                        query.value(QStringLiteral("FY_NAME")).toString(),
                        query.value(QStringLiteral("FY_DATE1")).toDate(),
                        query.value(QStringLiteral("FY_DATE2")).toDate()});
    }
    // Neither box may be sorted or filtered, since its item index is used directly as an index
    // into m_years.
    for (const Year &year : std::as_const(m_years)) {
        CbCode->addItem(year.code + QStringLiteral(" - ") + year.name);
        CbName->addItem(year.name);
    }
}

void TFiscalYearDelete::ShowYear(int index)
{
    // Setting either index would signal ShowYear again, so both boxes are muted until the method
    // returns.
    const QSignalBlocker codeBlocker(CbCode);
    const QSignalBlocker nameBlocker(CbName);
    CbCode->setCurrentIndex(index);
    CbName->setCurrentIndex(index);
    const bool valid = index >= 0 && index < m_years.size();
    EdDate1->setText(valid ? m_years[index].date1.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    EdDate2->setText(valid ? m_years[index].date2.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void TFiscalYearDelete::ChooseYear(int yearId)
{
    for (qsizetype i = 0; i < m_years.size(); ++i) {
        if (m_years[i].id == yearId) {
            ShowYear(int(i));
            return;
        }
    }
    // An unknown key falls back to the box's current item, which after loading is the year with
    // the earliest start. With no years the index is -1 and the dates are blank.
    ShowYear(CbCode->currentIndex());
}

int TFiscalYearDelete::ChosenYearId() const
{
    const int index = CbCode->currentIndex();
    return index >= 0 && index < m_years.size() ? m_years[index].id : 0;
}

void TFiscalYearDelete::BtnOkClick()
{
    if (AskQuestion(tr("Διαγραφή αρχείων χρήσης"), QString(), mrNo) != mrYes
        || AskQuestion(tr("Επιβεβαίωση διαγραφής"), QString(), mrNo) != mrYes) {
        done(mrCancel);
        return;
    }
    const int yearId = ChosenYearId();
    if (yearId != 0) {
        try {
            DeleteFiscalYear(yearId, [this](int step) { Progress->setValue(step); });
        } catch (const fb::DatabaseError &error) {
            ShowMessageKind(TranslateIBError(error.message(), error.sqlCode()), QString(), MessageIcon::Error);
        }
    }
    // Reached after a failed deletion and with no year chosen as well, so mrOk means that both
    // questions were answered with yes, not that a year was removed.
    done(mrOk);
}
