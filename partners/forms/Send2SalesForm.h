#pragma once

#include <documents/forms/SalesDocForm.h>

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

class QPushButton;

namespace fb {
class Transaction;
}

// The lines of sales documents as the mass export writes them, one text line
// each ("%-25.25s %8.3f %8.2f %9s": barcode, quantity, value, series code and
// number), in the order of the documents given (RC_ID, RC_POS).
QStringList MassSalesExportLines(fb::Transaction &transaction, const QList<QPair<int, int>> &documents);

// "Μαζική Εξαγωγή Παραστατικών": the sales documents, read only, whose lines
// (the current document's, or those of the documents selected in the list) go
// into one text file.
class TSend2SalesForm final : public TSalesDocForm
{
    Q_OBJECT
public:
    explicit TSend2SalesForm(QWidget *parent = nullptr);
    ~TSend2SalesForm() override;

    void ExportDataBtnClick();
    // The window only reads documents: a new one gets no defaults, and a double-click
    // on the customer opens nothing.
    void SetDocumentDefaults() override {}
    void AccCodeDblClick(QWidget *edit) override;

    // The save dialog (tests replace it); an empty name cancels.
    void SetAskFileName(std::function<QString(QWidget *parent)> ask) { m_askFileName = std::move(ask); }

protected:
    void FormCreate() override;
    void FormShow() override;
    // The line steps of the entry form are not run: the lines are only read here.
    void StrnSrcDataChange(TField *field) override;

private:
    std::function<QString(QWidget *parent)> m_askFileName;
    QPushButton *ExportDataBtn;
};
