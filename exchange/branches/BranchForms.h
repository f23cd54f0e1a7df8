#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <core/forms/ModlFrm.h>

#include <memory>

class QComboBox;
class QPushButton;
class TDBEdit;
class TDataSource;
class TFIBDataSet;
class TIBData;

// "Καταστήματα": the stores of the chain (BRANCH) with their supplier and
// customer accounts. A code typed while inserting is a pattern: "ST*" gives the
// next free code with that prefix.
class TBranches final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TBranches(QWidget *parent = nullptr);
    ~TBranches() override;

    TFIBDataSet *BranchFDS;
    TFIBDataSet *SupplierFDS;
    TFIBDataSet *CustomerFDS;
    TDBEdit *EdCode;
    TDBEdit *EdDesc;
    TDBEdit *EdServer;
    TDBEdit *EdDatabase;
    TDBEdit *EdSerial;
    // Supplier and customer codes, typed and looked up among the accounts of their type.
    TDBEdit *EdSupplier;
    TDBEdit *EdCustomer;
};

// "Δοκιμή Σύνδεσης": connects to a chosen store's database with the configured
// database user and password and says whether it worked.
class TBranchTestForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TBranchTestForm(QWidget *parent = nullptr);
    ~TBranchTestForm() override;

    // Fills the store chooser from BRANCH, by description.
    void LoadBranches();
    // "Σύνδεση": disconnects, connects to server:database of the chosen store and reports.
    void ConnectClick();
    // "&Αποσύνδεση": disconnects (with its warning) and closes.
    void DisconnectClick();
    // The connection of the test (disconnected until a store answers).
    TIBData &Connection() const { return *m_connection; }

    QComboBox *CbBranch;
    QPushButton *BtnConnect;
    QPushButton *BtnDisconnect;

private:
    struct TBranchRow
    {
        QString Desc;
        QString Server;
        QString Database;
    };
    QList<TBranchRow> m_rows;
    std::unique_ptr<TIBData> m_connection;
    QString m_connectedDesc;
};
