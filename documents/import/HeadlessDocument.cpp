#include "HeadlessDocument.h"

#include <documents/model/DocumentChecks.h>
#include <documents/model/DocumentNumbering.h>
#include <documents/model/DocumentSave.h>

#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <QCoreApplication>
#include <QTime>

double THeadlessDocument::Line::LineValue() const
{
    if (ValueSet)
        return Value;
    return RoundAmount(Quantity * Price * (1 - Discount / 100));
}

THeadlessDocument::THeadlessDocument(fb::Transaction &transaction, int partyType)
    : m_transaction(transaction)
    , m_partyType(partyType)
{
}

THeadlessDocument::~THeadlessDocument() = default;

void THeadlessDocument::StartDocument(const QDate &date, const QString &seriesCode, const QString &number,
                                      const QString &accountCode)
{
    m_lines.clear();
    m_current = Line();
    m_editing = -1;
    m_header = {date, seriesCode, number, accountCode};
}

bool THeadlessDocument::EnterBarcode(const QString &barcode)
{
    m_current = Line();
    m_editing = -1;
    if (barcode.isEmpty() || barcode.size() > 25)
        return false;
    if (!m_transaction.isActive())
        m_transaction.start();
    if (!m_lookup)
        m_lookup = std::make_unique<fb::Query>(
            &m_transaction,
            QStringLiteral("SELECT G.IP_ID, G.IT_BARCODE, G.IP_PRICE, IP.IT_ID, V.VAT_CODE, V.VAT_DATA "
                           "FROM GETPRICE(:BARCODE, 1, 0) G JOIN ITEMPRICE IP ON IP.IP_ID = G.IP_ID "
                           "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID"));
    fb::Query &query = *m_lookup;
    query.setParam(QStringLiteral("BARCODE"), barcode);
    query.execute();
    const bool found = query.next() && !query.isNull(0);
    if (found) {
        m_current.IpId = int(query.asInt64(0));
        m_current.Barcode = query.asString(1);
        m_current.Price = query.asDouble(2);
        m_current.ItId = int(query.asInt64(3));
        m_current.VatCode = query.asString(4).trimmed();
        m_current.VatRate = query.asDouble(5);
        m_current.Quantity = 1;
    }
    query.close();
    return found;
}

void THeadlessDocument::SetLineValue(double value)
{
    m_current.Value = value;
    m_current.ValueSet = true;
}

void THeadlessDocument::PostLine()
{
    if (m_editing >= 0)
        m_lines[m_editing] = m_current;
    else
        m_lines.append(m_current);
    m_current = Line();
    m_editing = -1;
}

void THeadlessDocument::CancelLine()
{
    m_current = Line();
    m_editing = -1;
}

bool THeadlessDocument::EditLineOf(const QString &barcode)
{
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).Barcode == barcode) {
            m_editing = int(i);
            m_current = m_lines.at(i);
            return true;
        }
    m_editing = -1;
    m_current = Line();
    return false;
}

bool THeadlessDocument::SaveDocument(QString &message)
{
    if (!m_transaction.isActive())
        m_transaction.start();
    QVariant dsId = -1;
    QVariant kind = 0;
    if (!m_header.SeriesCode.isEmpty()) {
        fb::Query series(&m_transaction, QStringLiteral("SELECT DS_ID, DK_ID FROM DOCSERIES WHERE DS_CODE = :C"));
        series.setParam(QStringLiteral("C"), m_header.SeriesCode);
        series.execute();
        if (series.next()) {
            dsId = series.value(0);
            kind = series.value(1);
        }
    }
    const QVariant accId = m_header.AccountCode.isEmpty() || m_header.AccountCode.size() > 15
                               ? QVariant()
                               : fb::SelectValue(m_transaction,
                                                 QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_TYPE = :T AND "
                                                                "ACC_CODE = :C"),
                                                 {{QStringLiteral("T"), m_partyType},
                                                  {QStringLiteral("C"), m_header.AccountCode}});
    if (dsId.toInt() < 0 || !accId.isValid()) {
        message = QCoreApplication::translate("TChainImport", "Δεν βρέθηκε η σειρά ή ο συναλλασσόμενος");
        return false;
    }

    TDocumentDataSets datasets(m_transaction);
    TDocumentSave save(datasets.Sets(), m_transaction);
    TDocumentSaveOptions &options = save.Options();
    options.LockDate = ReadLockDate();
    options.CounterSeries =
        m_header.Number.isEmpty() ? GetNextDocNumber(m_transaction, dsId.toInt()).CounterSeries : -1;
    datasets.OpenNew();
    const TDocumentSets sets = datasets.Sets();
    double total = 0;
    double net = 0;
    for (const Line &line : std::as_const(m_lines)) {
        total += line.LineValue();
        net += RoundDecimals(3, line.LineValue() / (1 + line.VatRate / 100));
    }
    const QTime now = QTime::currentTime();
    TFIBDataSet &header = *sets.Header;
    header.Append();
    header.FieldByName(QStringLiteral("RC_POS")).SetAsInteger(1);
    header.FieldByName(QStringLiteral("RC_DATE")).SetValue(m_header.Date);
    header.FieldByName(QStringLiteral("RC_TIME")).SetValue(now);
    header.FieldByName(QStringLiteral("RC_KIND")).SetValue(kind);
    header.FieldByName(QStringLiteral("DS_ID")).SetValue(dsId);
    header.FieldByName(QStringLiteral("ACC_ID")).SetValue(accId);
    if (!m_header.Number.isEmpty())
        header.FieldByName(QStringLiteral("RC_NO")).SetAsString(m_header.Number);
    header.FieldByName(QStringLiteral("RC_STATE")).SetAsInteger(0);
    header.FieldByName(QStringLiteral("RC_VALUE")).SetAsFloat(total);
    header.FieldByName(QStringLiteral("RC_TOTNV1")).SetAsFloat(net);
    header.FieldByName(QStringLiteral("RC_VATFLAG")).SetAsInteger(1);
    header.FieldByName(QStringLiteral("RC_PRINTED")).SetAsString(QStringLiteral("F"));
    header.FieldByName(QStringLiteral("PA_ID")).SetAsInteger(0);
    header.Post();
    for (const Line &line : std::as_const(m_lines)) {
        sets.Lines->Append();
        sets.Lines->FieldByName(QStringLiteral("IS_KIND")).SetAsInteger(1);
        sets.Lines->FieldByName(QStringLiteral("IP_ID")).SetAsInteger(line.IpId);
        sets.Lines->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(line.Barcode);
        sets.Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(line.Quantity);
        sets.Lines->FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(line.Price);
        sets.Lines->FieldByName(QStringLiteral("IS_DISCP")).SetAsFloat(line.Discount);
        sets.Lines->FieldByName(QStringLiteral("IS_VALUE")).SetAsFloat(line.LineValue());
        sets.Lines->FieldByName(QStringLiteral("IS_NETVALUE"))
            .SetAsFloat(RoundDecimals(3, line.LineValue() / (1 + line.VatRate / 100)));
        sets.Lines->FieldByName(QStringLiteral("VAT_CODE")).SetAsString(line.VatCode);
        sets.Lines->FieldByName(QStringLiteral("IS_DATE")).SetValue(m_header.Date);
        sets.Lines->FieldByName(QStringLiteral("IS_TIME")).SetValue(now);
        sets.Lines->FieldByName(QStringLiteral("ACC_ID")).SetValue(accId);
        if (!line.Comment.isEmpty())
            sets.Lines->FieldByName(QStringLiteral("IS_COMMENT")).SetAsString(line.Comment.left(39));
        sets.Lines->Post();
    }
    const TDocumentSaveResult result = save.Save();
    if (!result.Saved) {
        message = result.Message;
        return false;
    }
    m_lines.clear();
    return true;
}
