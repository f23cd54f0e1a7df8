#pragma once

#include <QtGlobal>

#include <span>

// The field declarations of the replication dictionary as data: one row per
// AddField call, in the column order of the declarations (name, type, size,
// flags, options, default, referenced table, referenced field, caption). The
// variants (ACCOUNT,n, RECEIPT,n, ITEMSALE,n, PAYMENT,n, ...) are adjusted
// by ReplicationDataDef.cpp.
namespace ReplicationFields {

enum class DefaultKind : quint8 { None, Integer, Text, BuildDate };

// The default of a declaration: none, an integer, a text written literally
// into INSERT statements, or the day the dictionary is built.
struct DefaultDecl
{
    DefaultKind Kind = DefaultKind::None;
    int Number = 0;
    const char *Text = "";
};

struct FieldDecl
{
    const char *Name;
    quint8 FieldType;
    qint32 Size;
    quint16 Flags;
    quint8 Options;
    DefaultDecl Default;
    const char *RefTable; // "" for none
    const char *RefField; // "" for the field's own name
    const char *Caption;  // UTF-8
};

using Fields = std::span<const FieldDecl>;

Fields Orders();
Fields OrderLine();
Fields AccountTotal();
Fields CardTotal();
Fields Account();
Fields AccountFeature();
Fields AccountJob();
Fields Department();
Fields ItemPriceFull();
Fields ItemFull();
Fields ItemComponent();
Fields ItemVolumeRatio();
Fields ItemFeature();
Fields Vat();
Fields Seller();
Fields Receipt();
Fields DailyZ();
Fields DailyBarcode();
Fields ReceiptLoyalty();
Fields DocSeries();
Fields DocKind();
Fields ItemSale();
Fields Payment();
Fields PayKind();
Fields PayMode();
Fields SendType();
Fields CreditCard();
Fields Sizes();
Fields StockUnit();
Fields Card();
Fields CardMode();
Fields Branch();
Fields WHouse();
Fields Bonus();
Fields Gift();
Fields GiftDetail();
Fields GiftGroup();
Fields GiftItem();
Fields Present();
Fields ReceiptPresent();
Fields Prospectus();

} // namespace ReplicationFields
