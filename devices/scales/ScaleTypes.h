#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

// One row of SCALE: a label scale the back office feeds.
struct TScaleRow
{
    qint32 SC_ID = 0;
    qint32 SCT_ID = 0;
    QString SC_DESC;
    QString SC_ENABLE;
    QVariant SC_PORTNO;
    QVariant SC_BAUD;
    QVariant SC_STOPBIT;
    QVariant SC_PARITY;
    QVariant SC_DATA;
    // The model's parameter block; empty when Null.
    QByteArray SC_TABLE;
};

// One price line of the items sent to the scales, with the derived fields
// VALID, PREFIX and CODE of the update form.
struct TScaleItem
{
    bool VALID = false;
    qint32 IT_WGTM = 0;
    QString CODE;
    QString PREFIX;
    QString IT_CODE;
    QString IT_DESC;
    QString IT_DESC2;
    double IP_PRICE = 0.0;
    qint32 IT_SCALEDAYS = 0;
    qint32 IT_SCALELABEL = 0;
    qint32 IT_SCALEFLAG = 0;
    QString IF12_CODE;
    // 1 variable weight, 2 variable price, 0 (or Null) none.
    qint32 BT_ID = 0;
    QString IT_BARCODE;
};

// The item set every driver reads: a cursor over the price lines, already
// filtered and ordered by the update.
class TScaleItemSet
{
public:
    virtual ~TScaleItemSet() = default;
    virtual void First() = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    // The current row; read errors (a value of the wrong kind) throw.
    virtual TScaleItem Current() const = 0;
};

// An item set over rows held in memory.
class TScaleItemList final : public TScaleItemSet
{
public:
    TScaleItemList() = default;
    explicit TScaleItemList(std::vector<TScaleItem> rows) : Rows(std::move(rows)) {}

    void First() override { m_at = 0; }
    bool Eof() const override { return m_at >= Rows.size(); }
    void Next() override
    {
        if (m_at < Rows.size())
            ++m_at;
    }
    TScaleItem Current() const override { return Rows.at(m_at); }

    std::vector<TScaleItem> Rows;

private:
    size_t m_at = 0;
};
