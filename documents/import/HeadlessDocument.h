#pragma once

#include "ChainImport.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

struct TPriceCandidates;

namespace fb {
class Query;
class Transaction;
}

// A document entered without a window: lines resolved by the price selection
// GETPRICE as the window's item step does (the price from the series' price
// source, the party's discount on the line or, with the party's discount in the
// header, as the header percent; a document without series keeps the price
// GETPRICE picks) and kept in memory as typed, computed on save by the document
// calculator the way the document window computes them (the series' kind and
// flags, the party's VAT flag, a typed line value turned into a discount or a
// quantity), the line values, the eight VAT slot totals and the payable written
// through the documents' headless save (TDocumentSave) on the given transaction. A
// document with a number is stored once: a stored document of its party, series,
// number and year (or one another run stores meanwhile) refuses its save, "already
// stored" (TDocumentClaim, PartyNumberClaim). The
// retail-chain import saves its documents through it when no document window
// drives it; the line imports fill it the way they fill a window's lines.
class THeadlessDocument final : public TChainDocumentTarget, public TImportLineSink
{
public:
    struct Line
    {
        int IpId = 0;
        int ItId = 0;
        QString Barcode;
        double Quantity = 1;
        double Price = 0;
        double Discount = 0;
        double SuggPrice = 0;
        double Value = 0;
        bool ValueSet = false;
        QString Comment;
        QString RefDoc;
        QString VatCode;
        double VatRate = 0;  // VAT_DATA of the item's rate
        double VatRate2 = 0; // VAT_DATA2, the reduced rate
        // The value typed, else quantity x price less the discount.
        double LineValue() const;
    };

    // partyType: the ACC_TYPE of the account codes (1 suppliers, 2 customers).
    THeadlessDocument(fb::Transaction &transaction, int partyType);
    ~THeadlessDocument() override;

    const QList<Line> &DocumentLines() const { return m_lines; }

    // TChainDocumentTarget
    void StartDocument(const QDate &date, const QString &seriesCode, const QString &number,
                       const QString &accountCode) override;
    TImportLineSink &LineSink() override { return *this; }
    bool HasLines() const override { return !m_lines.isEmpty(); }
    bool SaveDocument(QString &message) override;

    // TImportLineSink
    bool EnterBarcode(const QString &barcode) override;
    double Quantity() const override { return m_current.Quantity; }
    void SetQuantity(double quantity) override { m_current.Quantity = quantity; }
    void SetPrice(double price) override { m_current.Price = price; }
    void SetSuggestedPrice(double price) override { m_current.SuggPrice = price; }
    void SetDiscount(double percent) override { m_current.Discount = percent; }
    double LineValue() const override { return m_current.LineValue(); }
    void SetLineValue(double value) override;
    void SetComment(const QString &comment) override { m_current.Comment = comment; }
    QString RefDoc() const override { return m_current.RefDoc; }
    void SetRefDoc(const QString &refDoc) override { m_current.RefDoc = refDoc; }
    void PostLine() override;
    void CancelLine() override;
    bool EditLineOf(const QString &barcode) override;

private:
    // The series and party of the document being entered, read once per document.
    struct Context;
    const Context &DocumentContext();
    // The window's item step on the line just looked up: price and discount.
    void TakeItemStep(const TPriceCandidates &lookedUp);

    fb::Transaction &m_transaction;
    std::unique_ptr<Context> m_context;
    std::unique_ptr<fb::Query> m_lookup; // the item look-up, prepared once
    int m_partyType;
    QList<Line> m_lines;
    Line m_current;
    int m_editing = -1; // index of the line being edited, -1 for a new one
    struct Header
    {
        QDate Date;
        QString SeriesCode;
        QString Number;
        QString AccountCode;
    } m_header;
};
