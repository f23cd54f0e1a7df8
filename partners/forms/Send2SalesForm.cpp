/*
 * Writes the lines of chosen sales documents into one fixed-width text file. The window is the
 * sales document form with its fields locked and the buttons for new and deleted records hidden.
 * The export click gathers RC_ID and RC_POS pairs from the record page or the list selection,
 * MassSalesExportLines reads the matching rows through the form's transaction, and the handler
 * joins, converts and writes them.
 */
#include "Send2SalesForm.h"

#include <documents/model/DocumentTransform.h>
#include <framework/recordcycle/GenBase.h>

#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/text/codepages.h>
#include <core/text/exportfiles.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QToolButton>

// Runs two queries for each document, one for the reference and one for the item lines, so a
// document without lines adds nothing to the result.
QStringList MassSalesExportLines(fb::Transaction &transaction, const QList<QPair<int, int>> &documents)
{
    QStringList lines;
    for (const auto &[id, pos] : documents) {
        const QVariantMap key{{QStringLiteral("RCID"), id}, {QStringLiteral("RCPOS"), pos}};
        auto header = fb::SelectRows(transaction,
            QStringLiteral("SELECT DS.DS_CODE, R.RC_NO FROM RECEIPT R LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                           "WHERE R.RC_ID=:RCID AND R.RC_POS=:RCPOS"),
            key);
        // Both parts are trimmed before they are joined, so a padded code "A  " and number
        // "000012" give "A000012". A key that finds no receipt gives an empty reference.
        const QString reference = header->next() ? header->asString(0).trimmed() + header->asString(1).trimmed() : QString();
        auto rows = fb::SelectRows(transaction,
            QStringLiteral("SELECT IT_BARCODE, IS_QUANT, IS_VALUE FROM ITEMSALE WHERE RC_ID=:RCID AND IS_POS=:RCPOS"), key);
        while (rows->next())
            lines << MassTransformLine(rows->asString(0), rows->asDouble(1), rows->asDouble(2), reference);
    }
    return lines;
}

TSend2SalesForm::TSend2SalesForm(QWidget *parent)
    : TSalesDocForm(parent)
    , ExportDataBtn(new QPushButton(tr("Εξαγωγή"), PanButton))
{
    setObjectName(QStringLiteral("Send2SalesForm"));
    ExportDataBtn->setObjectName(QStringLiteral("ExportDataBtn"));
    QFont bold(QStringLiteral("Verdana"));
    bold.setBold(true);
    ExportDataBtn->setFont(bold);
    if (auto *buttons = qobject_cast<QHBoxLayout *>(PanButton->layout()))
        buttons->insertWidget(0, ExportDataBtn);
    // The click goes to a public method, so it can also be called without the button.
    connect(ExportDataBtn, &QPushButton::clicked, this, &TSend2SalesForm::ExportDataBtnClick);
    // The title is read when the dialog opens, not here, so the dialog carries the title that
    // FormShow sets later.
    m_askFileName = [this](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, windowTitle(), QString(), tr("Αρχεία κειμένου (*.txt);;Όλα τα αρχεία (*)"));
    };
}

TSend2SalesForm::~TSend2SalesForm() = default;

void TSend2SalesForm::FormShow()
{
    TSalesDocForm::FormShow();
    // Set after the base call, so this title stands whatever the base gives the window.
    setWindowTitle(tr("Μαζική Εξαγωγή Παραστατικών"));
    setToolTip(windowTitle());
}

void TSend2SalesForm::FormCreate()
{
    TSalesDocForm::FormCreate();
    for (TDataSet *set : {static_cast<TDataSet *>(DocumentFDS), static_cast<TDataSet *>(StrnFDS)})
        for (TField *field : set->Fields())
            field->SetReadOnly(true);
    RecNew->setVisible(false);
    RecDel->setVisible(false);
    ToolButtonJobs->setVisible(false);
    // selectedRows() returns only rows selected across all their columns, so the export needs
    // whole-row selection.
    MasterGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MasterGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TSend2SalesForm::AccCodeDblClick(QWidget *edit)
{
    Q_UNUSED(edit);
}

void TSend2SalesForm::StrnSrcDataChange(TField *field)
{
    Q_UNUSED(field);
}

void TSend2SalesForm::ExportDataBtnClick()
{
    // The name is asked first, so a cancel ends the export before any document is read.
    const QString fileName = m_askFileName(this);
    if (fileName.isEmpty())
        return;
    QList<QPair<int, int>> documents;
    const TField &id = DocumentFDS->FieldByName(QStringLiteral("RC_ID"));
    const TField &pos = DocumentFDS->FieldByName(QStringLiteral("RC_POS"));
    // On the record page the current document is exported; on any other page the rows selected in
    // the list count, not the current one.
    if (Controller()->Page() == T_GenBase::pgRecord) {
        if (DocumentFDS->Active() && !DocumentFDS->IsEmpty())
            documents.append({id.AsInteger(), pos.AsInteger()});
    } else if (QItemSelectionModel *selection = MasterGrid->selectionModel()) {
        for (const QModelIndex &row : selection->selectedRows())
            documents.append({DocumentFDS->ValueAt(row.row(), id).toInt(), DocumentFDS->ValueAt(row.row(), pos).toInt()});
    }
    // join puts a break only between lines; the added one ends the last line as well.
    const QString text = MassSalesExportLines(IBTransaction(), documents).join(QStringLiteral("\r\n")) + u"\r\n";
    // The file takes its name whole (TExportFile): a disk that fills leaves no cut
    // file, and an earlier file of that name as it was.
    QString error;
    if (!WriteExportFile(fileName, ConvertCodePage(text, CodePageWindowsGreek), error))
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου") + u'\n' + error, QString(), MessageIcon::Error);
}
