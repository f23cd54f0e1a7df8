#pragma once

#include <core/forms/BForm.h>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QSpinBox;
namespace odbc {
class Connection;
}

// "Δημιουργία παραγγελιών προς CARREFOUR": writes the open Smile purchase orders
// of the chosen dates, suppliers and order series into the partner chain's
// order files "PRHD<store>.SEQ" and "PRDT<store>.SEQ".
class TOrderConv2Form final : public T_BForm
{
    Q_OBJECT
public:
    // link: the ERP link "odbcdb"; nullptr takes the main window's after its check.
    explicit TOrderConv2Form(QWidget *parent = nullptr, odbc::Connection *link = nullptr);

    QDateEdit *Date1;
    QDateEdit *Date2;
    QLineEdit *SupCode1;
    QLineEdit *SupCode2;
    QSpinBox *Promotion;
    QComboBox *cBoxStore;
    QListWidget *OrdListBox;
    QCheckBox *ReOrderCbox;

    // The save dialog (parent, caption, proposed name): the chosen name, empty when cancelled.
    std::function<QString(QWidget *, const QString &, const QString &)> ChooseSaveFile;
    // The error box (error icon).
    std::function<void(const QString &)> ShowError;

    QString GetStoreCode() const;
    void BtnOKClick();

protected:
    void FormCreate() override;

private:
    odbc::Connection *m_link;
    QStringList m_seriesCodes; // poTrnMDS, parallel to OrdListBox
};
