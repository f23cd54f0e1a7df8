/*
 * Turns the cash desk, weekday and period parameters of a report window into SQL conditions, and
 * builds the join texts that go with them. A double click on a wired edit reaches RunSelector
 * through the event filter, which writes the chosen numbers to the parameter row and sets an
 * all-flag. At run time the Add methods read that row and those flags, and lists pass through
 * ParseNumberList before they become SQL text. When the statistical date is on, the period goes to
 * the parameters of HReportFDS instead of a condition.
 */
#include "ReceiptReportConventions.h"

#include "ReportDeclarations.h"

#include <reports/forms/PrintForm.h>
#include <reports/forms/ReportFormBase.h>

#include <framework/recordforms/MultiSelect.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>

QString WeekdayJoin(const QString &dateColumn)
{
    // EXTRACT(WEEKDAY) gives 0 for Sunday to 6 for Saturday, while DW_ID runs from 1 to 7. Monday
    // to Saturday match in the first branch; Sunday matches in the second, as 7 - 7 = 0. Both
    // branches test DW_LANG, otherwise a document would repeat for each language.
    return QStringLiteral("LEFT JOIN DATEWEEK DW ON ((DW.DW_ID = EXTRACT(WEEKDAY FROM %1) AND DW.DW_LANG=1) "
                          "OR (DW.DW_ID-7 = EXTRACT(WEEKDAY FROM %1) AND DW.DW_LANG=1))")
        .arg(dateColumn);
}

QString MonthJoin(const QString &dateColumn)
{
    // Both ends of the period are inclusive. The left join keeps documents that no period holds,
    // with empty FP columns, and the FP_TYPE test stops periods of another type from repeating a
    // document.
    return QStringLiteral("LEFT JOIN FISCALPERIOD FP ON %1 >= FP.FP_DATE1 AND %1 <= FP.FP_DATE2 AND FP.FP_TYPE=1")
        .arg(dateColumn);
}

QString PeriodSubTitle(const QDate &from, const QDate &to)
{
    return QCoreApplication::translate("ReportWindows", "Χρονική Περίοδος: ") + from.toString(u"dd/MM/yyyy")
         + QStringLiteral(" - ") + to.toString(u"dd/MM/yyyy");
}

bool ParseNumberList(const QString &text, QString &numbers)
{
    // At most nine digits, so toInt below cannot overflow: 999999999 still fits an int.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    QStringList items;
    // Splitting an empty text gives one empty item, which fails the match, so an empty list is
    // refused here. " 1, 02" becomes "1,2"; "1,,2" is refused, and numbers is then left as it was.
    for (const QString &item : text.split(u',')) {
        const QString trimmed = item.trimmed();
        if (!number.match(trimmed).hasMatch())
            return false;
        items.append(QString::number(trimmed.toInt()));
    }
    numbers = items.join(u',');
    return !items.isEmpty();
}

int ZeroTimeHour()
{
    return GetAppInfoInt(QStringLiteral("ZERO_TIME"), 0);
}

TReceiptReportConventions::TReceiptReportConventions(TReportFormBase &form)
    : QObject(&form)
    , CashFDS(new TFIBDataSet(this))
    , daysfds(new TFIBDataSet(this))
    , m_form(form)
{
    CashFDS->SetName(QStringLiteral("CashFDS"));
    CashFDS->SetTransaction(form.IBTransaction1.get());
    CashFDS->SetSelectSQL(QStringLiteral("SELECT CA_NO, CA_DESC FROM CASH ORDER BY CA_NO"));
    daysfds->SetName(QStringLiteral("daysfds"));
    daysfds->SetTransaction(form.IBTransaction1.get());
    daysfds->SetSelectSQL(QStringLiteral("SELECT DW_ID, DW_NAME FROM DATEWEEK WHERE DW_LANG = 1 ORDER BY DW_ID"));
}

TReceiptReportConventions::~TReceiptReportConventions()
{
    CashFDS->Close();
    daysfds->Close();
}

void TReceiptReportConventions::SetCashEdit(QLineEdit *edit)
{
    m_cashEdit = edit;
    edit->installEventFilter(this);
}

void TReceiptReportConventions::SetDaysEdit(QLineEdit *edit)
{
    m_daysEdit = edit;
    edit->installEventFilter(this);
}

void TReceiptReportConventions::AddCashEdit(TParamPanel &panel)
{
    TDBEdit *edit = panel.AddEdit(tr("Ταμεία"), QStringLiteral("CASH"), 200);
    edit->setToolTip(tr("Διπλό κλικ για επιλογή"));
    SetCashEdit(edit);
}

void TReceiptReportConventions::AddDaysEdit(TParamPanel &panel)
{
    TDBEdit *edit = panel.AddEdit(tr("Ημερα"), QStringLiteral("DAYS"), 200);
    edit->setToolTip(tr("Διπλό κλικ για επιλογή"));
    SetDaysEdit(edit);
}

// Returning true consumes the double click, so the edit does not also select the word under the
// mouse. Other events go on to the base class.
bool TReceiptReportConventions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_cashEdit) {
            DBEdit1DblClick();
            return true;
        }
        if (watched == m_daysEdit) {
            DBEdit2DblClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString TReceiptReportConventions::RunSelector(TFIBDataSet &list, const QString &field, bool &all)
{
    TField &value = m_form.ReportPrmFDS->FieldByName(field);
    // Reopening reads the rows afresh, so desks or days changed since the last selection show up.
    list.Close();
    list.Open();
    TDataSource source;
    source.SetDataSet(&list);
    TMultiSelector selector(&m_form);
    selector.DataSrc = &source;
    selector.Selection = value.AsString();
    selector.FillItems();
    // On cancel neither the field nor the all-flag changes.
    if (m_form.ExecDialog(selector) != mrOk)
        return value.AsString();
    const int count = selector.ItemCount();
    const int chosen = selector.Selection.isEmpty() ? 0 : int(selector.Selection.split(u',').size());
    // With five rows, ticking two gives "1,3", so chosen is 2 and the flag is false; ticking none
    // or all five makes it true. An empty selection is tested first because splitting it would
    // count one item.
    all = chosen == 0 || chosen == count;
    if (m_form.ReportPrmFDS->State() != dsEdit && m_form.ReportPrmFDS->State() != dsInsert)
        m_form.ReportPrmFDS->Edit();
    value.SetAsString(selector.Selection);
    return selector.Selection;
}

void TReceiptReportConventions::DBEdit1DblClick()
{
    RunSelector(*CashFDS, QStringLiteral("CASH"), AllCash);
}

void TReceiptReportConventions::DBEdit2DblClick()
{
    RunSelector(*daysfds, QStringLiteral("DAYS"), AllDays);
}

void TReceiptReportConventions::SetStatisticalDate(T_PrintForm &form, TFIBDataSet *hreport, QCheckBox *box)
{
    m_printForm = &form;
    HReportFDS = hreport;
    zDateCbox = box;
    box->setText(tr("Υπολογισμός βάση στατιστικής ημερομηνίας"));
    box->setChecked(false);
    box->hide();
    // clicked is emitted for the user's clicks but not for setChecked, so setting the box in code
    // leaves the report data set alone.
    connect(box, &QCheckBox::clicked, this, &TReceiptReportConventions::zDateCboxClick);
}

void TReceiptReportConventions::zDateCboxClick()
{
    if (!m_printForm || !HReportFDS)
        return;
    // The casts give both branches the common type the conditional operator needs.
    m_printForm->SetReportDataSet(zDateCbox->isChecked() ? static_cast<TDataSet *>(HReportFDS)
                                                         : static_cast<TDataSet *>(m_form.ReportFDS));
}

bool TReceiptReportConventions::StatisticalDate() const
{
    // False too when SetStatisticalDate was never called, so windows without the switch can use
    // AddPeriod as well.
    return zDateCbox && HReportFDS && zDateCbox->isChecked();
}

void TReceiptReportConventions::SetPeriodSubTitle()
{
    m_form.SubTitle = PeriodSubTitle(m_form.ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate(),
                                     m_form.ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate());
}

void TReceiptReportConventions::AddPeriod(const QString &column)
{
    const QDate from = m_form.ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate();
    const QDate to = m_form.ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate();
    if (StatisticalDate()) {
        HReportFDS->ParamByName(QStringLiteral("DATE1")).SetValue(from);
        HReportFDS->ParamByName(QStringLiteral("DATE2")).SetValue(to);
        // No condition is added in this case and column is not used; the SQL of HReportFDS applies
        // the dates itself.
        return;
    }
    m_form.AddPrmDateRange(column, from, to);
}

// Reads the list from the parameter row and returns it normalised for an IN condition. A text such
// as "1;2" is refused, since the item is not made of digits alone.
QString TReceiptReportConventions::CheckedList(const QString &field) const
{
    const QString text = m_form.ReportPrmFDS->FieldByName(field).AsString();
    QString numbers;
    if (!ParseNumberList(text, numbers))
        ShowErrorAbort(tr("Η λίστα \"%1\" δέχεται μόνο ακέραιους αριθμούς χωρισμένους με κόμμα.").arg(text));
    return numbers;
}

void TReceiptReportConventions::AddCashCondition(const QString &column)
{
    if (AllCash)
        return;
    m_form.AddPrmCondition(column + QStringLiteral(" IN (") + CheckedList(QStringLiteral("CASH")) + u')');
}

void TReceiptReportConventions::AddDaysCondition()
{
    if (AllDays)
        return;
    m_form.AddPrmCondition(QStringLiteral("DW_ID IN (") + CheckedList(QStringLiteral("DAYS")) + u')');
}

// Decides by the text of the field and not by AllCash, so it suits windows where the desks are
// typed.
void TReceiptReportConventions::AddTypedCashCondition(const QString &column)
{
    if (m_form.ReportPrmFDS->FieldByName(QStringLiteral("CASH")).AsString().trimmed().isEmpty())
        return;
    m_form.AddPrmCondition(column + QStringLiteral(" IN (") + CheckedList(QStringLiteral("CASH")) + u')');
}
