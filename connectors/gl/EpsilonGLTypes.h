/*
 * Holds plain value records that carry no checks or conversions, so dates, amounts and flags must
 * already be formatted as text when they are stored. An article owns its detail lines, while
 * customers and accounts stand in lists of their own.
 */
#pragma once

#include <QList>
#include <QString>

// The records of the Epsilon import document. Every field is a text; an empty
// text leaves its element out.

struct TTypeC_Detail
{
    QString LCODE, CRDB, AMOUNT, INVOICE, REASON, ISAGRYP, KEPYOPARTY;
};
using TTypeC_Details = QList<TTypeC_Detail>;

struct TTypeC_Article
{
    // CIRCUIT and DGRS become attributes of ARTICLE, the other texts child elements. DGRS is
    // written even when it is empty.
    QString CIRCUIT, DGRS, MTYPE, ISKEPYO, ISAGRYP, CUSTID, INVOICE, MDATE, REASON, KEPYOAMT, ISBUILD, INBRCODE,
        SUMKEPYOYP, SUMKEPYONOTYP, SUMKEPYOFPA, OTHEREXPEND, CASHREGISTERID, HASRETAILID, CANCELGROUPID, CANCELED;
    TTypeC_Details DETAILS;
};
using TTypeC_Articles = QList<TTypeC_Article>;

struct TCustomer
{
    QString ID, NAME, VAT, JOB, DOYCODE, CUSTVAT, ADDRESS, ZIP, CITY, PHONE1, PHONE2, PHONE3, FAX1, FAX2, EMAIL,
        ISKEPYO, ISDIMOSIOU, ISEA, ISAGRYP, ACCADDR, STRADDR, STRNAME, BANK1, BANKACC1, BANK2, BANKACC2, EACOUNTRY,
        EAPREFIX, EAVAT, IDTYPE, IDNUMB;
};
using TCustomers = QList<TCustomer>;

struct TAccount
{
    // DGRS becomes an attribute of ACCOUNT, and only in the TypeC document.
    QString DGRS, LCODE, LDESC, ISTRN, ACTYPE, CUSTID, BKCOL, VATPERC, LVAT, FLDVAT, FLDVTE, FLDE3, ISEA, FLDVEA,
        LVEA, MSACODE, MSAPRC, MSCODE, MSPRC;
};
using TAccounts = QList<TAccount>;
