#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

class QLabel;
class T_GenDbForm;
class TFIBDataSet;

// What a side page of the item window works on: the window, its item record
// (ItemFDS) and the item's barcode rows (ItemPriceFDS, current row = the
// barcode in use), and the small previews of the first data page.
struct TItemSideContext
{
    T_GenDbForm *Form = nullptr;
    TFIBDataSet *Item = nullptr;
    TFIBDataSet *Prices = nullptr;
    QLabel *PicturePreview = nullptr;
    QLabel *IconPreview = nullptr;
};

// A record page of the item window that shows or keeps data beside the item's
// own columns. The window calls ItemChanged when another item becomes current
// (views are closed, so they are read again) and PageShown when the page comes
// into view (views are loaded).
class TItemSidePage : public QWidget
{
    Q_OBJECT
public:
    explicit TItemSidePage(const TItemSideContext &context, QWidget *parent = nullptr);

    virtual void ItemChanged() {}
    virtual void PageShown() {}

protected:
    const TItemSideContext &Context() const { return m_context; }
    // IT_ID of the current item; null when there is none (or it is new and unsaved).
    QVariant ItemId() const;
    // IT_BARCODE of the current barcode row; empty when there is none.
    QString CurrentBarcode() const;
    // FY_ID of the current fiscal year.
    int FiscalYearId() const;
    // Puts the item record into edit, as typing into one of its boxes would.
    void EditItem();
    // Opens a registered record window modally on condition with a right id; false
    // (after telling the user) when that window is not available in this build.
    bool OpenRecordModal(const QString &className, const QString &condition, int rightId);

private:
    TItemSideContext m_context;
};
