#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class TDataSet;
class TdxMemData;

// The reports built in memory, without a window: each fills a memory table
// that a report window hands to its print dialog.

// Period analysis of accounts: one row per account with the opening remain and
// the debit, credit and remain before, within and up to the chosen period.
void DeclarePeriodAnalysisTable(TdxMemData &table, bool supplierLabels);
// Adds one grouped total row of the source (ACC_CODE, ACC_NAME, ATL_TYPE,
// FP_TYPE, FP_NO, V1, V2) for the period type (1 accounting, 2 commercial) and
// the period number k.
void AddPeriodAnalysisRow(TdxMemData &table, const TDataSet &source, int periodType, int k);

// One row of a journal source, opening or document.
struct TJournalRow
{
    QDate rc_date;
    QTime rc_time;
    int dk_id = 0;
    QString ds_code;
    QString rc_no;
    QString ds_desc;
    QString rc_comment;
    QString acc_code;
    QString acc_name;
    double rc_totnv = 0;
    double rc_totfv = 0;
    double rc_value = 0;
    double pt_value = 0;
    QString sl_code;
    QString sl_desc;
};
TJournalRow JournalRowOf(const TDataSet &source);

void DeclareJournalTable(TdxMemData &table);
// The journal of the opening rows and then the document rows (in date order):
// the rows before date1 fold into one "Εκ μεταφοράς" row, a day that ends
// gets its "Σύνολα ημέρας" row, and "Σύνολα" closes the table. A supplier
// journal shows document values as credit and payments as debit.
void BuildJournal(TdxMemData &table, const std::function<bool(TJournalRow &)> &nextOpening,
                  const std::function<bool(TJournalRow &)> &nextDocument, const QDate &date1, bool supplier);

// Hour buckets of sales documents, sorted by Hour, zones "09:00-09:59".
void DeclareHourTable(TdxMemData &table);
void AddHourBucket(TdxMemData &table, int hour, double value, double netValue, double vatValue);

// The colour/size matrix: n size columns Q1..Qn with their hidden size codes
// D1..Dn (made once per table), then one row per item code and colour from the
// source rows (IT_CODE, IT_DESC, IP_COLOR, IP_SIZE, SZ_ID, ITL_Q1, ITL_Q2) in
// order; sizes gives the size codes of a scale in SD_ID order.
void DeclareColorSizeTable(TdxMemData &table);
void AddSizeColumns(TdxMemData &table, int n);
void FillColorSizeMatrix(TdxMemData &table, int n, TDataSet &source,
                         const std::function<QStringList(int sizeScale)> &sizes);
