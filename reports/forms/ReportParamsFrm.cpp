/*
 * Lets the user type report parameter values into a grid, with each typed value normalised by its
 * type before it is stored. EditReportParams runs the whole trip: it copies the values into a
 * memory table, hands the table to the window, and copies them back after OK. SetParamTable puts
 * two handlers on the table: one normalises or refuses a typed value, the other cancels new rows,
 * so the user cannot add parameters.
 */
#include "ReportParamsFrm.h"

#include <framework/output/ReportListForm.h>
#include <framework/recordforms/ListForm.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TReportParamsFrm", text);
}

} // namespace

// Each failing branch returns an empty string with ok false, so callers must test ok and not the
// text. ok is written on every call and must point to a bool.
QString NormalizeParamValue(int type, const QString &text, bool *ok)
{
    *ok = true;
    const QString typed = text.trimmed();
    switch (type) {
    case 1: {
        const int value = typed.toInt(ok);
        return *ok ? QString::number(value) : QString();
    }
    case 2: {
        QString number = typed;
        // Point and comma both count as the decimal mark: "1,5" gives "1.50", while "1.234,5"
        // becomes a text with two commas and is refused instead of being read as thousands.
        number.replace(u'.', u',');
        if (number.count(u',') > 1) {
            *ok = false;
            return {};
        }
        const double value = number.replace(u',', u'.').toDouble(ok);
        return *ok ? QString::number(value, 'f', 2) : QString();
    }
    case 3: {
        QString date = typed;
        date.replace(u'.', u'/').replace(u',', u'/');
        const QDateTime read = StrToDateTime(date, ok);
        *ok = *ok && read.date().isValid();
        return *ok ? read.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case 4: {
        QString time = typed;
        time.replace(u'.', u':').replace(u',', u':');
        // Seconds may be left out: "8,30" becomes "8:30", fails this format, is read by the next
        // one and returns "08:30:00".
        QTime read = QTime::fromString(time, QStringLiteral("H:m:s"));
        if (!read.isValid())
            read = QTime::fromString(time, QStringLiteral("H:m"));
        *ok = read.isValid();
        return *ok ? read.toString(QStringLiteral("HH:mm:ss")) : QString();
    }
    default:
        return text;
    }
}

TReportParamsFrm::TReportParamsFrm(QWidget *parent)
    : T_ModalForm(parent)
    , DataSource1(new TDataSource(this))
    , DBGrid1(new TDBGrid(PanClient))
{
    setObjectName(QStringLiteral("TReportParamsFrm"));
    setWindowTitle(Tr("Ορισμός Παραμέτρων"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource1);
    SetGridTitleColors(*DBGrid1);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(DBGrid1);
    BtnOk->installEventFilter(this);
    resize(520, 300);
}

TdxMemData *TReportParamsFrm::CreateParamTable(QObject *owner)
{
    auto *table = new TdxMemData(owner);
    table->SetName(QStringLiteral("ParamMDS"));
    // AA and DESC are read-only, so EditReportParams fills them through SetComputedValue.
    table->AddField(QStringLiteral("AA"), ftInteger).SetReadOnly(true);
    table->AddField(QStringLiteral("DESC"), ftString, 40).SetReadOnly(true);
    table->AddField(QStringLiteral("VALUE"), ftString, 60);
    table->AddField(QStringLiteral("TYPE"), ftSmallint).SetVisible(false);
    table->AddField(QStringLiteral("PARAM"), ftString, 50).SetVisible(false);
    return table;
}

void TReportParamsFrm::SetParamTable(TdxMemData *table)
{
    m_table = table;
    DataSource1->SetDataSet(table);
    DBGrid1->SetColumns({{QStringLiteral("AA"), Tr("α/α"), 5, true},
                         {QStringLiteral("DESC"), Tr("Παράμετρος"), 30, true},
                         {QStringLiteral("VALUE"), Tr("Τιμή"), 30, true}});
    table->FieldByName(QStringLiteral("VALUE")).OnSetText = &TReportParamsFrm::ValueSetText;
    // From here on an appended row is cancelled at once, so a table must be filled before it is
    // handed over.
    table->AfterInsert = [this](TDataSet &) { ParamAfterInsert(); };
}

void TReportParamsFrm::ValueSetText(TField &field, const QString &text)
{
    TDataSet *table = field.DataSet();
    const int type = table ? table->FieldByName(QStringLiteral("TYPE")).AsInteger() : 0;
    bool ok = false;
    const QString value = NormalizeParamValue(type, text, &ok);
    // Throwing before SetAsString leaves the field with its earlier value.
    if (!ok)
        throw DataSetError(Tr("Η τιμή '%1' δεν είναι έγκυρη").arg(text));
    field.SetAsString(value);
}

void TReportParamsFrm::FormShow()
{
    T_ModalForm::FormShow();
    if (m_table && m_table->Active())
        m_table->First();
    DBGrid1->setFocus();
    // Column 2 is VALUE in the order given by SetParamTable, the one shown column that can be
    // edited.
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, 2));
}

void TReportParamsFrm::BtnOkEnter()
{
    // A new row is dropped; a typed value is kept, so that OK runs with what the user sees.
    if (m_table && m_table->State() == dsInsert)
        m_table->Cancel();
    else if (m_table && m_table->State() == dsEdit)
        m_table->Post();
}

void TReportParamsFrm::ParamAfterInsert()
{
    // Moving below the last row makes no new parameter.
    if (m_table)
        m_table->Cancel();
    // Focusing OK runs BtnOkEnter through eventFilter, so the new row is cancelled before this.
    BtnOk->setFocus();
}

bool TReportParamsFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BtnOk && event->type() == QEvent::FocusIn)
        BtnOkEnter();
    return T_ModalForm::eventFilter(watched, event);
}

bool TReportParamsFrm::EditReportParams(QList<TReportParamValue> &values, QWidget *parent)
{
    TReportParamsFrm form(parent);
    TdxMemData *table = CreateParamTable(&form);
    table->Open();
    for (qsizetype i = 0; i < values.size(); ++i) {
        table->Append();
        table->FieldByName(QStringLiteral("AA")).SetComputedValue(int(i + 1));
        table->FieldByName(QStringLiteral("DESC")).SetComputedValue(values.at(i).Name);
        table->FieldByName(QStringLiteral("VALUE")).SetAsString(values.at(i).Value);
        table->FieldByName(QStringLiteral("TYPE")).SetAsInteger(values.at(i).Kind);
        table->FieldByName(QStringLiteral("PARAM")).SetAsString(values.at(i).Param);
        table->Post();
    }
    form.SetParamTable(table);
    if (form.exec() != QDialog::Accepted)
        return false;
    table->CheckBrowseMode();
    int i = 0;
    // Rows are matched to values by position, which relies on the table keeping the order in which
    // they were appended; only Value is written back.
    for (table->First(); !table->Eof() && i < values.size(); table->Next(), ++i)
        values[i].Value = table->FieldByName(QStringLiteral("VALUE")).AsString();
    return true;
}
