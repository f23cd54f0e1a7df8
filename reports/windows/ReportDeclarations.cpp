/*
 * Supplies the building blocks of report windows: field declarations, the SQL of the one-row
 * parameter data set, working-date defaults, a parameter panel and a year and period picker.
 * ParamRowSql names the columns, TParamPanel binds controls to them through ReportPrmSrc, and the
 * readers take the values from ReportPrmFDS, so the same column names must be used throughout. The
 * panel fills its grid from top to bottom with a running row and column, which makes the order of
 * the Add calls the layout. The picker uses the panel for its two boxes and has to be started
 * before its lists hold rows.
 */
#include "ReportDeclarations.h"

#include <reports/forms/ReportFormBase.h>

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/data/ReturnSign.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/settings/FiscalYear.h>
#include <core/settings/MainState.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>

QString WithDocumentSigns(const QString &sql)
{
    // Both arguments must be single words, such as LINESIGN(DK, LK); a dotted name or an
    // expression does not match and stays in the text as written.
    static const QRegularExpression sign(
        QStringLiteral("(LINESIGN|PAYSIGN|PAYDIRECTION)\\(\\s*(\\w+)\\s*,\\s*(\\w+)\\s*\\)"));
    QString text = sql;
    // Each replacement shifts the positions after it, so the search starts again on the changed
    // text. The loop ends when no form is left, so the rule texts must not contain one of the
    // three forms themselves.
    for (QRegularExpressionMatch match = sign.match(text); match.hasMatch(); match = sign.match(text)) {
        const QString name = match.captured(1), document = match.captured(2), own = match.captured(3);
        // The pattern admits just three names, so the last branch can only be PAYDIRECTION.
        const QString rule = name == u"LINESIGN" ? LineSignSql(document, own)
                             : name == u"PAYSIGN" ? PaymentSignSql(document, own)
                                                  : PaymentDirectionSql(document, own);
        text.replace(match.capturedStart(), match.capturedLength(), rule);
    }
    return text;
}

// Null pointers, a false Sum and a Width of 0 leave the field's own setting untouched, while
// Visible, Tag and Currency are written for every field.
void DeclareFields(TDataSet &data, std::initializer_list<TFieldDecl> fields)
{
    for (const TFieldDecl &decl : fields) {
        TField &field = data.AddField(QString::fromLatin1(decl.Name), decl.Type, decl.Size);
        if (decl.Label)
            field.SetDisplayLabel(QCoreApplication::translate("ReportWindows", decl.Label));
        // The sign forms are written out here, so declarations can use them directly. Origin is
        // read as UTF-8 and may hold Greek text, unlike Name and Format, which are read as
        // Latin-1.
        if (decl.Origin)
            field.SetOrigin(WithDocumentSigns(QString::fromUtf8(decl.Origin)));
        field.SetVisible(decl.Visible);
        if (decl.Sum)
            field.SetDefaultExpression(QStringLiteral("SUM"));
        if (decl.Format)
            field.SetDisplayFormat(QString::fromLatin1(decl.Format));
        field.SetTag(decl.Tag);
        if (decl.Width > 0)
            field.SetDisplayWidth(decl.Width);
        field.SetCurrency(decl.Currency);
    }
}

QString ParamRowSql(std::initializer_list<const char *> columns)
{
    // Starting with the column D lets each entry be appended with a leading comma, and an empty
    // list still gives a valid select.
    QString sql = QStringLiteral("SELECT D");
    for (const char *column : columns) {
        const QString text = QString::fromLatin1(column);
        // The first blank separates name and type, so a type may contain blanks itself. "CASH
        // VARCHAR(255)" splits at 4 and gives ", CAST(NULL AS VARCHAR(255)) AS CASH". An entry
        // without a blank would be used whole as both type and name.
        const qsizetype blank = text.indexOf(u' ');
        sql += QStringLiteral(", CAST(NULL AS %1) AS %2").arg(text.mid(blank + 1), text.left(blank));
    }
    return sql + QStringLiteral(" FROM DUAL");
}

QString ParamText(const TReportFormBase &form, const char *name)
{
    return form.ReportPrmFDS->FieldByName(QString::fromLatin1(name)).AsString();
}

QDate ParamDate(const TReportFormBase &form, const char *name)
{
    return form.ReportPrmFDS->FieldByName(QString::fromLatin1(name)).AsDate();
}

void SetWorkingPeriod(TReportFormBase &form)
{
    // Read once, so both ends of the period get the same day.
    const QDate today = GetWorkingDate().date();
    form.ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).SetValue(today);
    form.ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).SetValue(today);
}

int WorkingFiscalYearId()
{
    TFiscalYearRec year;
    GetFiscalYear(year, GetWorkingDate());
    return year.FY_ID;
}

std::pair<QDate, QDate> WorkingFiscalYearDates()
{
    TFiscalYearRec year;
    const QDate today = GetWorkingDate().date();
    GetFiscalYear(year, GetWorkingDate());
    // Without a fiscal year of the working date, its calendar year.
    if (year.FY_ID == 0)
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    return {year.FY_DATE1.date(), year.FY_DATE2.date()};
}

// Works on fields that already exist, so call it after the fields of data are declared. Without
// DataMod the labels stay as they are.
void LabelItemCategories(TDataSet &data)
{
    if (!DataMod)
        return;
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("SELECT IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 0"));
    query.execute();
    while (query.next()) {
        // Trimmed so that a code padded with blanks still matches the comparison below.
        const QString code = query.value(QStringLiteral("IF_CODE")).toString().trimmed();
        if (code != u"1" && code != u"2" && code != u"3" && code != u"4")
            continue;
        // A report may declare fewer than four category columns; those it lacks are skipped. A row
        // with code 2 relabels IF2_CODE.
        if (TField *field = data.FindField(u"IF" + code + u"_CODE"))
            field->SetDisplayLabel(QCoreApplication::translate("ReportWindows", "Κωδ(")
                                   + query.value(QStringLiteral("IF_DESC")).toString().trimmed() + u')');
    }
}

TParamPanel::TParamPanel(TReportFormBase &form)
    : m_form(form)
    , m_grid(new QGridLayout(form.PanelParams))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    // Captions and controls of a range row take columns 0 to 3; the stretch on column 4 absorbs
    // the spare width and keeps them to the left.
    m_grid->setColumnStretch(4, 1);
}

// Starts a row with its caption in column 0. Afterwards m_row is the next free row, so callers
// place their controls in m_row - 1, and m_column is the first free column beside the caption.
QLabel *TParamPanel::NewRow(const QString &caption)
{
    m_lastLabel = new QLabel(caption, m_form.PanelParams);
    m_grid->addWidget(m_lastLabel, m_row, 0);
    ++m_row;
    m_column = 1;
    return m_lastLabel;
}

TDBEdit *TParamPanel::AddEdit(const QString &caption, const QString &field, int minWidth)
{
    NewRow(caption);
    auto *edit = new TDBEdit(m_form.PanelParams, m_form.ReportPrmSrc, field, field);
    edit->setMinimumWidth(minWidth);
    m_grid->addWidget(edit, m_row - 1, m_column++);
    return edit;
}

// AddEdit opens the row and fills columns 0 and 1; the second caption and edit follow in columns 2
// and 3, leaving m_column at 4.
std::pair<TDBEdit *, TDBEdit *> TParamPanel::AddRange(const QString &caption, const QString &fromField,
                                                     const QString &toField, int minWidth)
{
    TDBEdit *from = AddEdit(caption + u' ' + QCoreApplication::translate("ReportWindows", "από"), fromField, minWidth);
    auto *toLabel = new QLabel(QCoreApplication::translate("ReportWindows", "έως"), m_form.PanelParams);
    m_grid->addWidget(toLabel, m_row - 1, m_column++);
    auto *to = new TDBEdit(m_form.PanelParams, m_form.ReportPrmSrc, toField, toField);
    to->setMinimumWidth(minWidth);
    m_grid->addWidget(to, m_row - 1, m_column++);
    return {from, to};
}

TDBDateEdit *TParamPanel::AddDate(const QString &caption, const QString &field)
{
    NewRow(caption);
    auto *edit = new TDBDateEdit(m_form.PanelParams);
    edit->setObjectName(field);
    edit->SetDataSource(m_form.ReportPrmSrc);
    edit->SetDataField(field);
    edit->setMinimumWidth(120);
    m_grid->addWidget(edit, m_row - 1, m_column++);
    return edit;
}

// Same grid positions as AddRange, so the fields of date and text ranges line up under each other.
std::pair<TDBDateEdit *, TDBDateEdit *> TParamPanel::AddDateRange(const QString &caption, const QString &fromField,
                                                                 const QString &toField)
{
    TDBDateEdit *from = AddDate(caption + u' ' + QCoreApplication::translate("ReportWindows", "από"), fromField);
    auto *toLabel = new QLabel(QCoreApplication::translate("ReportWindows", "έως"), m_form.PanelParams);
    m_grid->addWidget(toLabel, m_row - 1, m_column++);
    auto *to = new TDBDateEdit(m_form.PanelParams);
    to->setObjectName(toField);
    to->SetDataSource(m_form.ReportPrmSrc);
    to->SetDataField(toField);
    to->setMinimumWidth(120);
    m_grid->addWidget(to, m_row - 1, m_column++);
    return {from, to};
}

QCheckBox *TParamPanel::AddCheck(const QString &caption, const QString &name)
{
    auto *box = new QCheckBox(caption, m_form.PanelParams);
    box->setObjectName(name);
    // The box takes a row of its own across all five columns. It has no caption label, so
    // LastLabel returns null until the next captioned row.
    m_grid->addWidget(box, m_row++, 0, 1, 5);
    m_lastLabel = nullptr;
    return box;
}

// The combo is not bound to the parameter row; the caller fills it and reads its choice through
// the returned pointer.
QComboBox *TParamPanel::AddCombo(const QString &caption, const QString &name)
{
    NewRow(caption);
    auto *combo = new QComboBox(m_form.PanelParams);
    combo->setObjectName(name);
    combo->setMinimumWidth(160);
    m_grid->addWidget(combo, m_row - 1, m_column++);
    return combo;
}

// The value of keyField in the chosen list row is what goes into field, while listField is what
// the user sees.
TDBLookupComboBox *TParamPanel::AddLookup(const QString &caption, const QString &field, TDataSource *list,
                                          const QString &keyField, const QString &listField)
{
    NewRow(caption);
    auto *combo = new TDBLookupComboBox(m_form.PanelParams);
    combo->setObjectName(field);
    combo->SetDataSource(m_form.ReportPrmSrc);
    combo->SetDataField(field);
    combo->SetListSource(list);
    combo->SetKeyField(keyField);
    combo->SetListField(listField);
    combo->setMinimumWidth(200);
    m_grid->addWidget(combo, m_row - 1, m_column++);
    return combo;
}

void TParamPanel::AddBeside(QWidget *widget, int columnSpan)
{
    // The lower limit of 0 covers a call made before there is a row. After AddLookup m_column is
    // 2, so a widget of span 2 takes columns 2 and 3 and leaves m_column at 4.
    m_grid->addWidget(widget, std::max(0, m_row - 1), m_column, 1, columnSpan);
    m_column += columnSpan;
}

// Creates the lists and boxes but opens nothing; Start does that. The data sets and sources get
// the form as parent, so the form deletes them and not the picker.
TYearPeriodPicker::TYearPeriodPicker(TReportFormBase &form, TParamPanel &panel, const QString &yearField,
                                     const QString &periodField, const QString &caption)
    : m_form(form)
    , m_yearField(yearField)
    , m_periodField(periodField)
    , m_years(new TFIBDataSet(&form))
    , m_periods(new TFIBDataSet(&form))
{
    m_years->SetTransaction(form.IBTransaction1.get());
    m_years->SetSelectSQL(QStringLiteral("SELECT FY_ID, FY_NAME FROM FISCALYEAR ORDER BY FY_CODE"));
    m_periods->SetTransaction(form.IBTransaction1.get());
    m_periods->SetSelectSQL(QStringLiteral(
        "SELECT FP_NO, FP_NAME FROM FISCALPERIOD WHERE FY_ID = :FY_ID AND FP_TYPE = 1 ORDER BY FP_NO"));
    auto *years = new TDataSource(&form);
    years->SetDataSet(m_years);
    auto *periods = new TDataSource(&form);
    periods->SetDataSet(m_periods);
    YearBox = panel.AddLookup(caption, yearField, years, QStringLiteral("FY_ID"), QStringLiteral("FY_NAME"));
    PeriodBox = new TDBLookupComboBox(form.PanelParams);
    PeriodBox->setObjectName(periodField);
    PeriodBox->SetDataSource(form.ReportPrmSrc);
    PeriodBox->SetDataField(periodField);
    PeriodBox->SetListSource(periods);
    PeriodBox->SetKeyField(QStringLiteral("FP_NO"));
    PeriodBox->SetListField(QStringLiteral("FP_NAME"));
    PeriodBox->setMinimumWidth(160);
    // Over the "έως" caption and the edit after it, so that the range rows above stay narrow.
    panel.AddBeside(PeriodBox, 2);
}

void TYearPeriodPicker::Start()
{
    m_years->Open();
    TFiscalYearRec year;
    GetFiscalYear(year, GetWorkingDate());
    TFiscalPeriodRec period;
    GetFiscalPeriod(period, GetWorkingDate());
    // The defaults are written before OnChange is set, so the period list is opened once, by the
    // explicit call below.
    m_form.ReportPrmFDS->FieldByName(m_yearField).SetValue(year.FY_ID);
    m_form.ReportPrmFDS->FieldByName(m_periodField).SetValue(period.FP_NO);
    ReopenPeriods();
    // The handler keeps a pointer to this picker, so the picker must live as long as the year
    // field can change.
    m_form.ReportPrmFDS->FieldByName(m_yearField).OnChange = [this](TField &) { ReopenPeriods(); };
}

// Closed first so that the reopened list is read with the new FY_ID. The period field is not
// touched: number 3 stays 3 and then means period 3 of the newly chosen year.
void TYearPeriodPicker::ReopenPeriods()
{
    m_periods->Close();
    m_periods->ParamByName(QStringLiteral("FY_ID")).SetValue(Year());
    m_periods->Open();
}

int TYearPeriodPicker::Year() const
{
    return m_form.ReportPrmFDS->FieldByName(m_yearField).AsInteger();
}

int TYearPeriodPicker::Period() const
{
    return m_form.ReportPrmFDS->FieldByName(m_periodField).AsInteger();
}

// Finds the name in the list of the chosen year, so it follows both boxes. Until Start has opened
// the list the result is empty.
QString TYearPeriodPicker::PeriodText() const
{
    return m_periods->Active()
             ? m_periods->Lookup(QStringLiteral("FP_NO"), Period(), QStringLiteral("FP_NAME")).toString()
             : QString();
}

QString TYearPeriodPicker::YearText() const
{
    return m_years->Active() ? m_years->Lookup(QStringLiteral("FY_ID"), Year(), QStringLiteral("FY_NAME")).toString()
                             : QString();
}
