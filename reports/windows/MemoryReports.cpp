/*
 * Builds report rows in memory for four reports: the period analysis, the journal, sales by hour
 * and the colour/size matrix. In each case a Declare function first gives the table its fields,
 * and a filling function then appends rows or adds to rows already there. Helpers reach the fields
 * by name. Apart from the journal, which sums in local variables, running totals live in the
 * table's current record and are read back and rewritten between Append or Edit and Post. The
 * period analysis, the journal and the matrix depend on the order in which source rows arrive.
 */
#include "MemoryReports.h"

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QCoreApplication>

namespace {

// These are free functions without a class of their own, so the translation context is named by
// hand. Qt gives the source text back when no translation is found.
QString Tr(const char *text)
{
    return QCoreApplication::translate("ReportWindows", text);
}

// Returns the new field so that a caller can chain further settings onto it. An empty label leaves
// the field's display label untouched.
TField &Add(TdxMemData &table, const char *name, TFieldType type, int size = 0, const QString &label = {})
{
    TField &field = table.AddField(QString::fromLatin1(name), type, size);
    if (!label.isEmpty())
        field.SetDisplayLabel(label);
    return field;
}

// A column the source lacks reads as 0, so sources with fewer columns can share the same code.
// Text does the same with an empty string.
double Value(const TDataSet &data, const char *name)
{
    const TField *field = data.FindField(QString::fromLatin1(name));
    return field ? field->AsFloat() : 0.0;
}

QString Text(const TDataSet &data, const char *name)
{
    const TField *field = data.FindField(QString::fromLatin1(name));
    return field ? field->AsString() : QString();
}

void SetValue(TdxMemData &table, const char *name, const QVariant &value)
{
    table.FieldByName(QString::fromLatin1(name)).SetValue(value);
}

// Reads the current record, including values set earlier in the same edit. The running totals rely
// on this.
double Get(const TdxMemData &table, const char *name)
{
    return table.FieldByName(QString::fromLatin1(name)).AsFloat();
}

} // namespace

void DeclarePeriodAnalysisTable(TdxMemData &table, bool supplierLabels)
{
    Add(table, "ACC_CODE", ftString, 15, supplierLabels ? Tr("Κωδικός") : QString());
    Add(table, "ACC_NAME", ftString, 39, supplierLabels ? Tr("Επωνυμία") : QString());
    // AddPeriodAnalysisRow repeats these eleven names to zero a new row; a column added here
    // belongs in that list too.
    for (const char *name : {"PRDEBREM", "PRCREDREM", "DEBBPER", "CREDBPER", "REMBPER", "DEBPER", "CREDPER", "RESPER",
                             "DEBAPER", "CREDAPER", "REMAPER"})
        Add(table, name, ftFloat).SetCurrency(true);
}

// Call it once per source row, with an account's opening rows (ATL_TYPE 0) before its movements
// (ATL_TYPE 1), because the remains are computed from the opening known at that moment. Example
// with k = 3: an opening of 100/30 gives PRDEBREM 70; period 2 with 50/20 gives REMBPER and
// REMAPER 100; period 3 with 10/40 gives RESPER -30 and REMAPER 70.
void AddPeriodAnalysisRow(TdxMemData &table, const TDataSet &source, int periodType, int k)
{
    const QString code = Text(source, "ACC_CODE");
    if (table.Locate(QStringLiteral("ACC_CODE"), code)) {
        table.Edit();
    } else {
        table.Append();
        SetValue(table, "ACC_CODE", code);
        SetValue(table, "ACC_NAME", Text(source, "ACC_NAME"));
        // The sums below read a column before they write it, so a new row must start from zero.
        for (const char *name : {"PRDEBREM", "PRCREDREM", "DEBBPER", "CREDBPER", "REMBPER", "DEBPER", "CREDPER",
                                 "RESPER", "DEBAPER", "CREDAPER", "REMAPER"})
            SetValue(table, name, 0.0);
    }
    const double v1 = Value(source, "V1");
    const double v2 = Value(source, "V2");
    const int type = int(Value(source, "ATL_TYPE"));
    if (type == 0) {
        // The opening is kept as one net amount, on the debit or the credit side but not both. An
        // opening debit of 100 followed by a credit of 130 nets to -30, which is stored as
        // PRDEBREM 0 and PRCREDREM 30. A balance of exactly zero leaves both at 0.
        const double balance = Get(table, "PRDEBREM") - Get(table, "PRCREDREM") + v1 - v2;
        SetValue(table, "PRDEBREM", balance >= 0 ? balance : 0.0);
        SetValue(table, "PRCREDREM", balance >= 0 ? 0.0 : -balance);
    } else if (type == 1 && int(Value(source, "FP_TYPE")) == periodType) {
        const int period = int(Value(source, "FP_NO"));
        const double opening = Get(table, "PRDEBREM") - Get(table, "PRCREDREM");
        if (period < k) {
            SetValue(table, "DEBBPER", Get(table, "DEBBPER") + v1);
            SetValue(table, "CREDBPER", Get(table, "CREDBPER") + v2);
            // Computed after the two sums are stored, so that it already includes this row.
            SetValue(table, "REMBPER", opening + Get(table, "DEBBPER") - Get(table, "CREDBPER"));
        }
        if (period == k) {
            SetValue(table, "DEBPER", Get(table, "DEBPER") + v1);
            SetValue(table, "CREDPER", Get(table, "CREDPER") + v2);
            SetValue(table, "RESPER", Get(table, "RESPER") + v1 - v2);
        }
        // Overlaps the two cases above: a period before k or equal to k also counts in the
        // cumulative columns.
        if (period <= k) {
            SetValue(table, "DEBAPER", Get(table, "DEBAPER") + v1);
            SetValue(table, "CREDAPER", Get(table, "CREDAPER") + v2);
            SetValue(table, "REMAPER", opening + Get(table, "DEBAPER") - Get(table, "CREDAPER"));
        }
    }
    table.Post();
}

TJournalRow JournalRowOf(const TDataSet &source)
{
    TJournalRow row;
    row.rc_date = source.FieldByName(QStringLiteral("RC_DATE")).AsDate();
    // Without the column rc_time stays invalid, and WriteJournalRow then stores midnight.
    if (const TField *time = source.FindField(QStringLiteral("RC_TIME")))
        row.rc_time = time->Value().toTime();
    row.dk_id = int(Value(source, "DK_ID"));
    row.ds_code = Text(source, "DS_CODE");
    row.rc_no = Text(source, "RC_NO");
    row.ds_desc = Text(source, "DS_DESC");
    row.rc_comment = Text(source, "RC_COMMENT");
    row.acc_code = Text(source, "ACC_CODE");
    row.acc_name = Text(source, "ACC_NAME");
    row.rc_totnv = Value(source, "RC_TOTNV");
    row.rc_totfv = Value(source, "RC_TOTFV");
    row.rc_value = Value(source, "RC_VALUE");
    row.pt_value = Value(source, "PT_VALUE");
    row.sl_code = Text(source, "SL_CODE");
    row.sl_desc = Text(source, "SL_DESC");
    return row;
}

// The names must match those WriteJournalRow sets. The debit and credit labels belong to the
// columns as shown; for suppliers the values are swapped on writing, not here.
void DeclareJournalTable(TdxMemData &table)
{
    Add(table, "rc_date", ftDate, 0, Tr("Ημ/νία"));
    Add(table, "rc_time", ftTime, 0, Tr("ωρα")).SetDisplayFormat(QStringLiteral("hh:mm"));
    Add(table, "dk_id", ftInteger, 0, Tr("ΚΚ")).SetDisplayFormat(QStringLiteral("0"));
    Add(table, "ds_code", ftString, 5, Tr("Σειρά"));
    Add(table, "rc_no", ftString, 15, Tr("Παρ/κό"));
    Add(table, "ds_desc", ftString, 39, Tr("Αιτιολογία"));
    Add(table, "rc_comment", ftString, 39, Tr("Αιτιολογία 2")).SetVisible(false);
    Add(table, "acc_code", ftString, 15, Tr("Κωδικός "));
    Add(table, "acc_name", ftString, 39, Tr("Επωνυμία"));
    Add(table, "rc_totnv", ftFloat, 0, Tr("Καθ. Αξία")).SetCurrency(true);
    Add(table, "rc_totfv", ftFloat, 0, Tr("ΦΠΑ")).SetCurrency(true);
    Add(table, "rc_value", ftFloat, 0, Tr("Χρέωση")).SetCurrency(true);
    Add(table, "pt_value", ftFloat, 0, Tr("Πίστωση")).SetCurrency(true);
    Add(table, "sl_code", ftString, 5, Tr("Πωλ")).SetVisible(false);
    Add(table, "sl_desc", ftString, 29, Tr("Πωλητής")).SetVisible(false);
}

namespace {

// A journal row written as the table shows it: a supplier's document values are credit.
void WriteJournalRow(TdxMemData &table, const TJournalRow &row, bool supplier)
{
    SetValue(table, "rc_date", row.rc_date);
    SetValue(table, "rc_time", row.rc_time.isValid() ? QVariant(row.rc_time) : QVariant(QTime(0, 0)));
    SetValue(table, "dk_id", row.dk_id);
    SetValue(table, "ds_code", row.ds_code);
    SetValue(table, "rc_no", row.rc_no);
    SetValue(table, "ds_desc", row.ds_desc);
    SetValue(table, "rc_comment", row.rc_comment);
    SetValue(table, "acc_code", row.acc_code);
    SetValue(table, "acc_name", row.acc_name);
    SetValue(table, "rc_totnv", row.rc_totnv);
    SetValue(table, "rc_totfv", row.rc_totfv);
    // Only the table is swapped; the row keeps the source's sides. A supplier document with
    // rc_value 120 and pt_value 0 is stored as 0 debit and 120 credit.
    SetValue(table, "rc_value", supplier ? row.pt_value : row.rc_value);
    SetValue(table, "pt_value", supplier ? row.rc_value : row.pt_value);
    SetValue(table, "sl_code", row.sl_code);
    SetValue(table, "sl_desc", row.sl_desc);
}

// A row of totals: the date, its caption and the debit and credit of the source's columns.
TJournalRow TotalsRow(const QDate &date, const QString &caption, double debit, double credit)
{
    TJournalRow row;
    row.rc_date = date;
    row.ds_desc = caption;
    row.rc_value = debit;
    row.pt_value = credit;
    return row;
}

} // namespace

// Both callbacks fill the row and return false when they have no more. One row object is reused
// for all calls, so a callback must set every field it does not want carried over from the row
// before.
void BuildJournal(TdxMemData &table, const std::function<bool(TJournalRow &)> &nextOpening,
                  const std::function<bool(TJournalRow &)> &nextDocument, const QDate &date1, bool supplier)
{
    table.Close();
    table.Open();
    QDate lastDate;
    double dayDebit = 0;
    double dayCredit = 0;
    double totalDebit = 0;
    double totalCredit = 0;
    bool documentWritten = false;
    bool carried = false;
    // Holds the folded sums in the source's own columns. Reading them back from the table would
    // mix up the sides for a supplier, whose columns are swapped there.
    TJournalRow carriedRow;
    int carriedRecNo = 0;

    auto handle = [&](const TJournalRow &row, bool document) {
        // A row dated exactly date1 belongs to the period, and an invalid date1 folds nothing.
        if (date1.isValid() && date1 > row.rc_date) {
            // Rows before the period fold into the one carried-forward row.
            if (!carried) {
                carried = true;
                carriedRow = TJournalRow();
                carriedRow.rc_date = date1;
                carriedRow.ds_desc = Tr("Εκ μεταφοράς");
                table.Append();
            } else {
                // The cursor may have moved since the carried row was posted, so it is found again
                // by its record number and rewritten with the larger sums.
                table.SetRecNo(carriedRecNo);
                table.Edit();
            }
            carriedRow.rc_totnv += row.rc_totnv;
            carriedRow.rc_totfv += row.rc_totfv;
            carriedRow.rc_value += row.rc_value;
            carriedRow.pt_value += row.pt_value;
            WriteJournalRow(table, carriedRow, supplier);
            table.Post();
            carriedRecNo = table.RecNo();
            lastDate = row.rc_date;
            // Folded rows count in the grand total, which therefore equals the carried row plus
            // the rows listed after it.
            totalDebit += row.rc_value;
            totalCredit += row.pt_value;
            if (document) {
                dayDebit = 0;
                dayCredit = 0;
            }
            return;
        }
        // The day row is triggered by the first document of another date and goes in before it.
        // Documents of 100 and 50 on one day and 30 on the next give a day row of 150 ahead of the
        // third. documentWritten keeps opening rows and folded documents from producing a day row.
        if (document && lastDate.isValid() && row.rc_date != lastDate && documentWritten) {
            table.Append();
            WriteJournalRow(table, TotalsRow(lastDate, Tr("Σύνολα ημέρας"), dayDebit, dayCredit), supplier);
            table.Post();
            dayDebit = 0;
            dayCredit = 0;
        }
        table.Append();
        WriteJournalRow(table, row, supplier);
        table.Post();
        lastDate = row.rc_date;
        totalDebit += row.rc_value;
        totalCredit += row.pt_value;
        if (document) {
            dayDebit += row.rc_value;
            dayCredit += row.pt_value;
            documentWritten = true;
        }
    };

    TJournalRow row;
    bool first = true;
    while (nextOpening(row)) {
        if (first)
            lastDate = row.rc_date;
        first = false;
        handle(row, false);
    }
    while (nextDocument(row))
        handle(row, true);
    table.Append();
    // Written even when both sources are empty; the date is then invalid and both sums are 0.
    WriteJournalRow(table, TotalsRow(lastDate, Tr("Σύνολα"), totalDebit, totalCredit), supplier);
    table.Post();
}

void DeclareHourTable(TdxMemData &table)
{
    Add(table, "Hour", ftSmallint).SetVisible(false);
    Add(table, "Zone", ftString, 11, Tr("Ωρα"));
    TField &receipts = Add(table, "Receipt", ftInteger, 0, Tr("Αρ. Αποδείξεων"));
    receipts.SetDefaultExpression(QStringLiteral("SUM"));
    for (const auto &[name, label] : {std::pair{"Sales", "Πωλήσεις"}, std::pair{"nSales", "Πωλήσεις (Τζίρος)"},
                                      std::pair{"vSales", "Πωλήσεις (ΦΠΑ)"}}) {
        TField &field = Add(table, name, ftFloat, 0, Tr(label));
        field.SetDefaultExpression(QStringLiteral("SUM"));
        field.SetCurrency(true);
    }
    // Buckets come out in hour order even when the sales do not arrive in that order.
    table.SetSortedField(QStringLiteral("Hour"));
}

// Each call counts as one receipt, whatever its value. Two calls for hour 9 with values 10 and 5
// leave Receipt 2 and Sales 15 in one row.
void AddHourBucket(TdxMemData &table, int hour, double value, double netValue, double vatValue)
{
    if (table.Locate(QStringLiteral("Hour"), hour)) {
        table.Edit();
    } else {
        table.Append();
        SetValue(table, "Hour", hour);
        SetValue(table, "Receipt", 0);
        SetValue(table, "Sales", 0.0);
        SetValue(table, "nSales", 0.0);
        SetValue(table, "vSales", 0.0);
        // The precision pads with a zero, so hour 9 becomes "09:00-09:59", which exactly fills the
        // 11 characters of Zone.
        SetValue(table, "Zone", QString::asprintf("%2.2d:00-%2.2d:59", hour, hour));
    }
    SetValue(table, "Receipt", table.FieldByName(QStringLiteral("Receipt")).AsInteger() + 1);
    SetValue(table, "Sales", Get(table, "Sales") + value);
    SetValue(table, "nSales", Get(table, "nSales") + netValue);
    SetValue(table, "vSales", Get(table, "vSales") + vatValue);
    table.Post();
}

void DeclareColorSizeTable(TdxMemData &table)
{
    Add(table, "IT_CODE", ftString, 15, Tr("Κωδικός"));
    Add(table, "IT_DESC", ftString, 39, Tr("Περιγραφή"));
    Add(table, "SZ_ID", ftInteger).SetVisible(false);
    Add(table, "IP_COLOR", ftString, 7, Tr("Χρώμα"));
    Add(table, "IT_REMAIN", ftFloat, 0, Tr("Υπόλοιπο"));
    Add(table, "IP_SIZE", ftString, 5).SetVisible(false);
}

// Columns already present are skipped, so a repeated call is harmless and a larger n adds just the
// missing ones. FillColorSizeMatrix needs the columns up to its own n.
void AddSizeColumns(TdxMemData &table, int n)
{
    for (int q = 1; q <= n; ++q) {
        const QString quantity = u'Q' + QString::number(q);
        if (!table.FindField(quantity)) {
            TField &field = table.AddField(quantity, ftFloat);
            field.SetDisplayLabel(QStringLiteral(" "));
            field.SetDisplayWidth(3);
            field.SetTag(8);
        }
        const QString code = u'D' + QString::number(q);
        if (!table.FindField(code)) {
            TField &field = table.AddField(code, ftString, 5);
            field.SetDisplayLabel(QString::number(q));
            field.SetDisplayWidth(3);
            field.SetVisible(false);
            field.SetLookupKeyFields(quantity);
            field.SetTag(1);
        }
    }
}

void FillColorSizeMatrix(TdxMemData &table, int n, TDataSet &source,
                         const std::function<QStringList(int sizeScale)> &sizes)
{
    for (source.First(); !source.Eof(); source.Next()) {
        const QString code = Text(source, "IT_CODE");
        const QString color = Text(source, "IP_COLOR");
        // The row being built stays in insert state across source rows. A change of item or colour
        // posts it, so a pair that returns later in the source starts a second row.
        const bool sameRow = table.State() == dsInsert && table.FieldByName(QStringLiteral("IT_CODE")).AsString() == code
                          && table.FieldByName(QStringLiteral("IP_COLOR")).AsString() == color;
        if (!sameRow) {
            if (table.State() == dsInsert)
                table.Post();
            table.Append();
            for (int q = 1; q <= n; ++q)
                table.FieldByName(u'Q' + QString::number(q)).SetValue(0.0);
            SetValue(table, "IT_REMAIN", 0.0);
        }
        const int scale = int(Value(source, "SZ_ID"));
        SetValue(table, "IT_CODE", code);
        SetValue(table, "IT_DESC", Text(source, "IT_DESC"));
        SetValue(table, "IP_COLOR", color);
        SetValue(table, "IP_SIZE", Text(source, "IP_SIZE"));
        SetValue(table, "SZ_ID", scale);
        const QStringList codes = sizes(scale);
        // Columns past the end of the scale get an empty code, and codes past n are left out.
        for (int q = 1; q <= n; ++q)
            table.FieldByName(u'D' + QString::number(q)).SetValue(q <= codes.size() ? codes.at(q - 1) : QString());
        const QString size = Text(source, "IP_SIZE").trimmed();
        const double quantity = Value(source, "ITL_Q1") - Value(source, "ITL_Q2");
        for (int q = 1; q <= n; ++q) {
            const QString sizeCode = table.FieldByName(u'D' + QString::number(q)).AsString().trimmed();
            // An unknown size goes to the first column without a code: with S, M, L and n = 5, XL
            // lands in Q4. If no column matches or is free, IT_REMAIN stays unchanged too, so it
            // always equals the sum of the Q columns.
            if (sizeCode == size || sizeCode.isEmpty()) {
                TField &column = table.FieldByName(u'Q' + QString::number(q));
                column.SetValue(column.AsFloat() + quantity);
                SetValue(table, "IT_REMAIN", Get(table, "IT_REMAIN") + quantity);
                break;
            }
        }
    }
    // The last row has no successor to post it.
    if (table.State() == dsInsert)
        table.Post();
}
