#pragma once

#include "SmileTriangleExport.h"

#include <core/forms/BForm.h>

#include <functional>

class QDateEdit;
class QLineEdit;
class QListWidget;
namespace odbc {
class Connection;
}

// "Δημιουργία στοιχείων τριγωνικής αγοράς": writes the Smile purchase documents
// of the mapped series, chosen by date, supplier range and series, into the
// triangle purchase file "TRyymmdd.599".
class TTrigConvForm final : public T_BForm
{
    Q_OBJECT
public:
    // link: the ERP link "odbcdb"; nullptr takes the main window's after its check.
    explicit TTrigConvForm(QWidget *parent = nullptr, odbc::Connection *link = nullptr);

    QDateEdit *Date1;
    QDateEdit *Date2;
    QLineEdit *SupCode1;
    QLineEdit *SupCode2;
    QListWidget *DocListBox;

    // The save dialog (parent, caption, proposed name): the chosen name, empty when cancelled.
    std::function<QString(QWidget *, const QString &, const QString &)> ChooseSaveFile;
    // The error box (error icon).
    std::function<void(const QString &)> ShowError;
    // Gives the next triangle counter (default: TRIANGLE_PURCHASES_COUNTER raised and read).
    std::function<int()> NextCounter;

    const QList<TTriangleDocSeries> &DocSeries() const { return m_docSeries; }
    void BtnOKClick();

protected:
    void FormCreate() override;

private:
    odbc::Connection *m_link;
    QList<TTriangleDocSeries> m_docSeries; // DocSerMDS, as stored
    QStringList m_seriesCodes;             // poTrnMDS, parallel to DocListBox
};
