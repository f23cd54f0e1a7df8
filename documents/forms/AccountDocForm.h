#pragma once

#include <documents/model/AccountDocuments.h>

#include <framework/recordforms/GenDbForm.h>

class QLabel;
class TDataSource;
class TDBDateEdit;
class TDBEdit;
class TDBLookupComboBox;
class TField;
class TFIBDataSet;
class TFormRegistry;

// Documents of a party that consist of a header only: a series, a number, a date
// and time, a party, a value and a reason. A series that numbers automatically
// shows the next number while the document is entered and gives the final one at
// the save, in its transaction. Nothing is posted into the totals here; their
// rebuild takes these documents in.
class TAccountDocForm : public T_GenDbForm
{
    Q_OBJECT
public:
    TAccountDocForm(const TAccountDocKind &kind, QWidget *parent = nullptr);
    ~TAccountDocForm() override;

    const TAccountDocKind &Kind() const { return m_kind; }

    TFIBDataSet *DocumentFDS;
    TFIBDataSet *DocSeriesFDS;
    TFIBDataSet *AccountFDS;
    TDataSource *DocSeriesSource;
    TDBLookupComboBox *SeriesBox;
    QLabel *SeriesDesc;
    TDBEdit *EdNumber;
    TDBDateEdit *EdDate;
    TDBEdit *EdTime;
    TDBEdit *EdPartyCode;
    TDBEdit *EdPartyName;
    TDBEdit *EdValue;
    TDBEdit *EdComment;
    QLabel *PartyLabel;

protected:
    void FormCreate() override;

private:
    void SetDefaultValues();
    void HeaderFieldChanged(TField *field);
    void SeriesChanged();
    void BeforeCacheUpd(TApplyMode mode);

    TAccountDocKind m_kind;
};

// "Κινήσεις Πελατών": account documents of customers (document type 4).
class TCustomerDocForm final : public TAccountDocForm
{
    Q_OBJECT
public:
    explicit TCustomerDocForm(QWidget *parent = nullptr);
};

// "Κινήσεις Προμηθευτών": account documents of suppliers (document type 3).
class TSupplierDocForm final : public TAccountDocForm
{
    Q_OBJECT
public:
    explicit TSupplierDocForm(QWidget *parent = nullptr);
};

// Registers TCustomerDocForm and TSupplierDocForm.
void RegisterAccountDocForms(TFormRegistry &registry);
