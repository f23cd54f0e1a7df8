#pragma once

#include "MassImportSources.h"

#include <core/db/fbtransaction.h>
#include <core/forms/BForm.h>
#include <items/masstools/VatRateTools.h>

#include <functional>

class QLineEdit;
class QMenu;
class TDataSource;
class TDBGrid;
class TdxMemData;

// "Μαζική αλλαγή ΦΠΑ": lists the items chosen by filters, a barcode file or a
// portable terminal, and moves them all to another VAT category at once. An empty
// list makes OK search; a filled one makes OK change the VAT and Cancel empty it.
class TVATChange final : public T_BForm
{
    Q_OBJECT
public:
    explicit TVATChange(QWidget *parent = nullptr);
    ~TVATChange() override;

    void OkClick();
    void CancelClick();
    TVatChangeFilter Filter() const;
    // Appends the first row the search statement gives under the condition.
    bool AppendFirst(const QString &condition);
    void ImportFile(const QString &fileName);
    void ImportTerminal();
    // The terminal's barcodes, each that the station's store terminal prices today
    // (MassTerminalSources().BarcodesPricedToday) adding its item's first row;
    // others add nothing.
    void AppendTerminalBarcodes(const QStringList &barcodes);

    QLineEdit *Code1;
    QLineEdit *Code2;
    QLineEdit *Barcode1;
    QLineEdit *Barcode2;
    QLineEdit *Desc;
    QList<TChoicePair> Features;
    TChoicePair Department;
    TChoicePair Vat;
    TChoicePair NewVat;
    TdxMemData *itemmds;
    TDataSource *ItemSource;
    TDBGrid *Grid;
    QMenu *GridMenu;
    fb::Transaction Transaction;
    std::function<QString()> ChooseFile;

protected:
    void FormCreate() override;

private:
    void FillList(const QString &condition, bool firstOnly);
};
