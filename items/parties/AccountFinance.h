#pragma once

#include <QDate>
#include <QList>
#include <QVariant>

namespace fb {
class Transaction;
}

// The balance of an account in a fiscal year (procedure ACCOUNTFIN), with the
// progressive figures of the balance page.
struct TAccountFinance
{
    double Debit0 = 0;
    double Credit0 = 0;
    double Debit = 0;
    double Credit = 0;
    double DebRemain = 0;
    double CredRemain = 0;
    double Turnover = 0;
    double DebitP() const { return Debit0 + Debit; }
    double CreditP() const { return Credit0 + Credit; }
};

TAccountFinance ReadAccountFinance(fb::Transaction &transaction, int accId, int fyId);

// One row of an account statement.
struct TStatementRow
{
    QVariant RcPos;
    QVariant RcId;
    QDate Date;
    int Kind = 0;
    QString Doc;
    QString Desc;
    QVariant DkType;
    double Debit = 0;
    double Credit = 0;
    double Remain = 0;
};

// The running statement of an account between two dates; flag 1 shows credit
// balances with a positive sign.
QList<TStatementRow> ReadAccountStatement(fb::Transaction &transaction, int accId, const QDate &first,
                                          const QDate &last, int flag);

// Right id and window class of the document that a statement row of document type
// dkType opens (1 purchase, 2 sales, 3 supplier payment, 4 customer receipt); an
// empty class for any other type.
struct TStatementDocForm
{
    QString ClassName;
    int RightId = 0;
};
TStatementDocForm StatementDocForm(const QVariant &dkType);
// The condition a document window opens on: the document with key (pos, id).
QString DocumentRecordCondition(int pos, int id);

// One fiscal period of a statement view; Found false (and all empty) when there is none.
struct TPeriodRange
{
    bool Found = false;
    int FpId = 0;
    QDate First;
    QDate Last;
    QString Name;
};

// The highest period number of a period type over all fiscal years (0 when none).
int MaxPeriodNo(fb::Transaction &transaction, int fpType);
// The latest-starting period numbered fpNo of type fpType that lies inside the
// dates of the working fiscal year.
TPeriodRange FindPeriod(fb::Transaction &transaction, int fpNo, int fpType, const QDate &yearFirst,
                        const QDate &yearLast);
