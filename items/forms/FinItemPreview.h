#pragma once

#include <items/master/ItemStatementSql.h>

#include "PeriodPreviewForm.h"

#include <functional>

class TDBGrid;
class TFIBDataSet;

// The stock card of one item for one fiscal period of the current fiscal year, with
// the running balance, stepping to the previous or next period of its type, and
// drill-down to the documents. The caller sets the item, the period type (1 month,
// 2 period) and number, then shows it modally.
class TFinItemPreviewForm final : public TPeriodPreviewForm
{
    Q_OBJECT
public:
    explicit TFinItemPreviewForm(QWidget *parent = nullptr);
    ~TFinItemPreviewForm() override;

    int ItId = 0;
    // Opens the window a row leads to; true when one was opened. Unset: rows open nothing.
    std::function<bool(const TItemStatementTarget &)> OpenRecord;

    void ReadPeriod() override;
    // Double click: the current row's document or the item's stock inventory, then
    // the statement again.
    void OpenCurrentRow();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    bool m_firstLoad = true;
};

// The columns of an item statement (date, document, line kind, text from
// descriptionField, colour, size, quantity, value, balance) in a read-only grid over
// statement, with the number formats of its figures.
void PrepareItemStatementGrid(TFIBDataSet &statement, TDBGrid &grid, const QString &descriptionField);
