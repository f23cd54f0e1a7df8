#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <functional>

class QToolButton;
class TCashReceipt1Form;
class TDataSource;
class TDBGrid;
class TFIBDataSet;

// The day's collections, opened on today: per day the drawer movements and
// cash (upper grid, pay kinds 1 to 4) and the collections per pay kind above 4
// (lower grid); a double click lists the payments behind a row, the print
// button prints the upper grid. Per cash desk (TCashReceiptForm1) or for the
// whole store (TCashReceiptForm2).
class TStoreCollectionForm : public T_GenDbForm
{
    Q_OBJECT
public:
    ~TStoreCollectionForm() override;

    // The payments of the master's day (and desk) with the clicked row's pay kind.
    void StrnGridDblClick(TFIBDataSet &grid);
    // The print-destination dialog over the upper grid, "Εισπράξεις Χειριστή".
    void ToolPrintButtonClick();
    // The subtitle of the print: the desk's description and the day, or the day.
    QString PrintSubtitle() const;

    // Shows the payments list modally (tests look at it instead).
    std::function<void(TCashReceipt1Form &list)> ShowPayments;

    TFIBDataSet *MasterFDS;
    TFIBDataSet *DrawerFDS;
    TFIBDataSet *CollectFDS;
    TDataSource *DrawerSource;
    TDataSource *CollectSource;
    TDBGrid *DrawerGrid;
    TDBGrid *CollectGrid;
    QToolButton *ToolPrintButton;

protected:
    // perDesk: one master row per day and cash desk, else one per day.
    TStoreCollectionForm(bool perDesk, const QString &caption, QWidget *parent);

private:
    bool m_perDesk;
};

// "Σύνολα Εισπράξεων Ταμείου (Συρτάρι)": per day and cash desk.
class TCashReceiptForm1 final : public TStoreCollectionForm
{
    Q_OBJECT
public:
    explicit TCashReceiptForm1(QWidget *parent = nullptr);
};

// "Σύνολα Εισπράξεων Καταστήματος": per day for the store.
class TCashReceiptForm2 final : public TStoreCollectionForm
{
    Q_OBJECT
public:
    explicit TCashReceiptForm2(QWidget *parent = nullptr);
};
