#pragma once

#include "ItemSidePage.h"

#include <QColor>

class QDateEdit;
class TDBGrid;
class TFIBDataSet;

// The page "Καρτέλα": the item's running stock card between two dates, at first
// those of its first and last document line of the current fiscal year; a double
// click opens the row's document (or the item's stock inventory) and reads the
// card again.
class TItemStatementPage final : public TItemSidePage
{
    Q_OBJECT
public:
    explicit TItemStatementPage(const TItemSideContext &context, QWidget *parent = nullptr);
    ~TItemStatementPage() override;

    // The card is read again when the page is next shown.
    void ItemChanged() override;
    // When the card is closed: the dates from the item's lines, then the card.
    void PageShown() override;
    // Reads the card between the two dates shown.
    void RunStatement();
    void OpenCurrentRow();

    // The text colour of a row: a stock count line (kind 211) teal, a row without a
    // document green, the others black.
    static QColor RowColour(const QVariant &lineKind, const QVariant &documentId);

    TFIBDataSet *StatementQry;
    TDBGrid *StatementGrid;
    QDateEdit *FromDate;
    QDateEdit *ToDate;

private:
    void SetDates(const QDate &first, const QDate &last);
};
