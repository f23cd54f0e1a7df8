#pragma once

#include <connectors/erp/RdbDM.h>

#include <QList>

// Reads the fixed-width export files of the Smile ERP (DOS Greek): item groups,
// items, item links, retail and supplier prices, suppliers and document lines.
// Each import takes a file path, puts its own extension on it and hands every
// row to the caller through the exchange records and events of the base; only
// the item groups are written into ITEMFEATURE by the connector itself.
class TSmileDBaseDM final : public TRemoteDbaseDM
{
    Q_OBJECT
public:
    explicit TSmileDBaseDM(int backOfficeKind = 0, QObject *parent = nullptr);
    ~TSmileDBaseDM() override;

    // One row of the item-group file.
    struct FeatureRow
    {
        QString c1, c2, c3, c4, desc;
    };
    // The item groups of the last ".iig" read.
    QList<FeatureRow> FeatureMDS;

    // ".iig" into ITEMFEATURE (tables 1-4), then ".iim", OnItem per line.
    void ImportItems(const QString &source, int keyField) override;
    // ".ILF" into the item link record, OnItem per line.
    void ImportItemLinks(const QString &source, int keyField) override;
    // ".ESP": Code, RetailPrice, PriceDate; OnItem per line.
    void ImportPrices(const QString &source, int keyField) override;
    // ".HQT": Code, SupplierPrice, SupplierPriceDate, NetCost; OnItem per line.
    void ImportSupplierPrices(const QString &source, int keyField) override;
    // The file itself into the document line record, OnDocumentLine per line.
    void ImportDocuments(const QString &source, int keyField) override;
    // ".avm" into the customer record, OnCustomer per line.
    void ImportSuppliers(const QString &source, int keyField) override;

    // The line readers (the line already converted from DOS Greek).
    static void ReadItemLine(const QString &line, TRemoteItemRecord &record);
    static void ReadLinkLine(const QString &line, TRemoteItemLinkRecord &record);
    static void ReadPriceLine(const QString &line, TRemoteItemRecord &record);
    static void ReadSupplierPriceLine(const QString &line, TRemoteItemRecord &record);
    static void ReadDocumentLine(const QString &line, TRemoteDocumentLineRecord &record, const QDate &today);
    static void ReadSupplierLine(const QString &line, TRemoteCustomerRecord &record);

    // Writes FeatureMDS into ITEMFEATURE tables 1-4: new codes inserted, changed
    // descriptions updated; the main transaction is committed after each table.
    void StoreFeatures();

private:
    template<typename Handler>
    void readLines(const QString &path, Handler handler);
};
