#pragma once

#include <core/forms/BForm.h>

#include <functional>
#include <memory>

class QLineEdit;
class TDataSource;
class TDBGrid;
class TdxMemData;
class TIBData;

// The database path of a branch as the stock window reaches it: "Localhost" for
// this site's own serial number, else the branch's server, then ":" and the
// branch's database.
QString BranchDatabasePath(int branchSerial, int siteSerial, const QString &server, const QString &database);

// "Υπόλοιπα ειδών ανά κατάστημα": the stock of a typed barcode in every
// warehouse of every branch, read from each branch's own database through a
// database module of the window's own.
class TItemStockForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TItemStockForm(QWidget *parent = nullptr);
    ~TItemStockForm() override;

    // Fills the result table for the barcode.
    void Search(const QString &barcode);
    // Connects the window's module to the branch of a serial number; false when
    // the branch is unknown or cannot be opened (not reported).
    bool OpenBranchDatabase(int branchSerial);

    // Connects a module to a path; false when it cannot. Tests replace it.
    std::function<bool(TIBData &module, const QString &path)> ConnectBranch;

    QLineEdit *BARCODE1;
    TdxMemData *ResultMDS;
    TDataSource *ResultSource;
    TDBGrid *ResultGrid;
    std::unique_ptr<TIBData> BranchData;
};
