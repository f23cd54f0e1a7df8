/*
 * Fetches the order file from a handheld terminal and shows its documents of one kind, with the
 * lines of the chosen document below. Choosing a kind starts a new transfer through the terminal's
 * driver and fills Orders; the document list then shows the matching orders, and m_documents maps
 * its rows back to Orders. Choosing a document copies its lines into the in-memory table LinesMDS,
 * adding descriptions from the main database. Printing and exporting read that table, not Orders.
 */
#include "StoreInfoForm.h"

#include "StoreExport.h"

#include <devices/holders/T_DeviceDM.h>
#include <devices/holders/T_TerminalDeviceDM.h>
#include <devices/terminals/TerminalTransfer.h>

#include <framework/maintenance/PrintDestination.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/text/textparsers.h>
#include <core/ui/CursorGuard.h>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

namespace {

// The ASCII record separator, a control character that does not occur in ordinary barcodes or
// numbers. It joins the two parts of a line between DocumentListChange and FillDocumentLines.
constexpr char16_t RecordSeparator = 30;

} // namespace

TStoreInfoForm::TStoreInfoForm(QWidget *parent)
    : T_BForm(parent)
    , TerminalChoice(new QComboBox(PanMain))
    , KindList(new QListWidget(PanMain))
    , DocumentList(new QListWidget(PanMain))
    , LinesMDS(new TdxMemData(this))
    , LinesSource(new TDataSource(this))
    , LinesGrid(new TDBGrid(PanMain))
{
    setObjectName(QStringLiteral("StoreInfoForm"));
    setWindowTitle(tr("Αρχεία τερματικών αποθήκης"));
    TerminalChoice->setObjectName(QStringLiteral("TerminalChoice"));
    KindList->setObjectName(QStringLiteral("KindList"));
    // The order must match ListedKinds(), as the row number selects the kind: row 3, "Λίστες
    // Τιμών", selects PriceLists.
    KindList->addItems({tr("Παραγγελίες"), tr("Παραλαβές"), tr("Καρτελάκια Ραφιού"), tr("Λίστες Τιμών"), tr("Φθορές"),
                        tr("Κλοπές"), tr("Ληγμένα"), tr("Απογραφές"), tr("Τιμολόγηση")});
    DocumentList->setObjectName(QStringLiteral("DocumentList"));
    // The document entries are padded with spaces to form columns, which line up only in a
    // fixed-width font.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    DocumentList->setFont(fixed);
    LinesMDS->setObjectName(QStringLiteral("LinesMDS"));
    LinesMDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25);
    LinesMDS->AddField(QStringLiteral("IT_DESC"), ftString, 39);
    LinesMDS->AddField(QStringLiteral("IT_VALUE"), ftFloat);
    LinesMDS->Open();
    LinesSource->SetDataSet(LinesMDS);
    LinesGrid->setObjectName(QStringLiteral("LinesGrid"));
    LinesGrid->SetDataSource(LinesSource);
    LinesGrid->SetReadOnly(true);
    LinesGrid->SetRowSelect(true);
    auto *exportAction = new QAction(tr("Εξαγωγή ειδών σε αρχείο"), DocumentList);
    exportAction->setObjectName(QStringLiteral("MenuExport"));
    DocumentList->setContextMenuPolicy(Qt::ActionsContextMenu);
    DocumentList->addAction(exportAction);

    auto *layout = new QGridLayout(PanMain);
    layout->addWidget(new QLabel(tr("Τερματικό"), PanMain), 0, 0);
    layout->addWidget(TerminalChoice, 0, 1);
    layout->addWidget(KindList, 1, 0);
    layout->addWidget(DocumentList, 1, 1);
    layout->addWidget(LinesGrid, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    KindList->setMinimumWidth(150);
    DocumentList->setMinimumHeight(120);
    LinesGrid->setMinimumHeight(160);

    connect(KindList, &QListWidget::currentRowChanged, this, &TStoreInfoForm::KindListChange);
    connect(DocumentList, &QListWidget::currentRowChanged, this, &TStoreInfoForm::DocumentListChange);
    connect(BtnOK, &QPushButton::clicked, this, &TStoreInfoForm::PrintClick);
    connect(exportAction, &QAction::triggered, this, &TStoreInfoForm::ExportClick);
    resize(760, 560);
}

TStoreInfoForm::~TStoreInfoForm() = default;

QList<int> TStoreInfoForm::ListedKinds()
{
    return {TerminalRecordKind::Orders,     TerminalRecordKind::Receipts, TerminalRecordKind::Labels,
            TerminalRecordKind::PriceLists, TerminalRecordKind::Wastage,  TerminalRecordKind::Thefts,
            TerminalRecordKind::Expired,    TerminalRecordKind::Stock,    TerminalRecordKind::Invoicing};
}

void TStoreInfoForm::FormShow()
{
    T_BForm::FormShow();
    // The terminals are read once; a later show keeps the list and the chosen terminal. While the
    // list is empty, each show tries again.
    if (TerminalChoice->count() > 0 || !DataMod)
        return;
    m_terminals = ReadTransferTerminals(DataMod->IBTransaction, 2);
    for (const TTransferTerminal &terminal : m_terminals)
        TerminalChoice->addItem(terminal.Description);
    // -1 leaves nothing chosen, which receiveOrders answers with false.
    TerminalChoice->setCurrentIndex(m_terminals.empty() ? -1 : 0);
    LinesMDS->FieldByName(QStringLiteral("IT_VALUE")).SetDisplayFormat(QStringLiteral("0.00"));
    // The list signals only a change of row. If row 0 is already current, setCurrentRow(0) would
    // do nothing, so the handler is called directly.
    if (KindList->currentRow() == 0)
        KindListChange(0);
    else
        KindList->setCurrentRow(0);
}

bool TStoreInfoForm::receiveOrders()
{
    const int chosen = TerminalChoice->currentIndex();
    // The combo box and m_terminals are filled together and share their indexes, so this check
    // guards the access below.
    if (chosen < 0 || chosen >= int(m_terminals.size()))
        return false;
    // The driver is found through the terminal's RowId. Without a holder or a driver no transfer
    // is possible.
    T_TerminalDeviceDM *holder = FindTerminalHolder(m_terminals[size_t(chosen)].RowId);
    if (!holder || !holder->Driver)
        return false;
    T_DeviceDM &driver = *holder->Driver;
    // The driver's messages are not shown while the file comes.
    const auto previous = driver.OnText;
    driver.OnText = [](const QString &) {};
    TCursorGuard cursor;
    bool received = driver.Receive(1);
    if (received) {
        QString error;
        // Reading comes second, because it opens the file the transfer has to deliver, named after
        // the program folder and the device number. The error text stays here; the caller learns
        // only that it failed.
        received = ReadPalmOrderFile()(TerminalOrderFileName(ProgramFolder(), driver.DeviceNumber), Orders, error);
    }
    driver.OnText = previous;
    return received;
}

void TStoreInfoForm::KindListChange(int index)
{
    if (index < 0 || index >= ListedKinds().size())
        return;
    m_kind = ListedKinds().at(index);
    // Emptied before the transfer, so that orders from an earlier one are not taken for its
    // result.
    Orders.clear();
    // The columns are set for each kind because the title of the value column changes: a price for
    // price lists, a quantity for the rest.
    LinesGrid->SetColumns({{QStringLiteral("IT_BARCODE"), tr("Barcode"), 120, true},
                           {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 280, true},
                           {QStringLiteral("IT_VALUE"),
                            m_kind == TerminalRecordKind::PriceLists ? tr("Τιμή") : tr("Ποσότητα"), 90, true}});
    if (receiveOrders() && !Orders.isEmpty()) {
        // Clearing and adding rows can change the current row. The signals are held back so that
        // DocumentListChange does not run while m_documents is incomplete.
        const QSignalBlocker blocker(DocumentList);
        DocumentList->clear();
        m_documents.clear();
        for (qsizetype i = 0; i < Orders.size(); ++i) {
            const TTerminalOrder &order = Orders.at(i);
            if (order.Kind != m_kind)
                continue;
            // An entry is 12 characters of date, a space and 26 of text, 39 in all. ExportClick
            // cuts the name out by position, so the two must change together.
            DocumentList->addItem(DateToStr(order.Date).left(12).leftJustified(12, u' ') + u' '
                                  + order.Text.left(26).leftJustified(26, u' '));
            // Remembers where the order sits in Orders. If orders 0 and 2 are of this kind,
            // m_documents is {0, 2} and list row 1 leads to order 2.
            m_documents << int(i);
        }
    }
    if (DocumentList->count() == 0) {
        FillDocumentLines({});
        return;
    }
    // As in FormShow, a row that is already current gives no signal, so its lines are loaded
    // directly.
    if (DocumentList->currentRow() == 0)
        DocumentListChange(0);
    else
        DocumentList->setCurrentRow(0);
}

void TStoreInfoForm::DocumentListChange(int index)
{
    QStringList texts;
    // Orders is emptied at each change of kind, but m_documents is rebuilt only when orders
    // arrive. An index is therefore checked against both lists. A row that fails the check gives
    // an empty table.
    if (index >= 0 && index < m_documents.size() && m_documents.at(index) < Orders.size()) {
        for (const TTerminalOrderLine &line : Orders.at(m_documents.at(index)).Lines) {
            if (line.Barcode.trimmed().isEmpty())
                continue;
            // At up to 15 significant digits this form drops trailing zeros: 2.500 is written as
            // "2.5".
            texts << line.Barcode + QChar(RecordSeparator)
                         + QString::number(TerminalQuantity(line.Thousandths), 'g', 15);
        }
    }
    FillDocumentLines(texts);
}

void TStoreInfoForm::FillDocumentLines(const QStringList &texts)
{
    LinesMDS->DisableControls();
    // Closing and reopening removes the lines of the previous document.
    LinesMDS->Close();
    LinesMDS->Open();
    for (const QString &text : texts) {
        const QString line = text.trimmed();
        qsizetype pos = 0;
        QString barcode;
        QString value;
        // Both calls share pos: the first takes the barcode, the second goes on from there to the
        // value.
        NextCsvToken(pos, line, barcode, QChar(RecordSeparator));
        NextCsvToken(pos, line, value, QChar(RecordSeparator));
        bool ok = false;
        const double number = StrToFloat(value, &ok);
        LinesMDS->Append();
        LinesMDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(barcode);
        LinesMDS->FieldByName(QStringLiteral("IT_DESC")).SetAsString(GetItemDescription(barcode));
        // A value that cannot be read becomes 0, so the line still appears with its barcode.
        LinesMDS->FieldByName(QStringLiteral("IT_VALUE")).SetAsFloat(ok ? number : 0);
        LinesMDS->Post();
    }
    // Moved to the top while the controls are still disabled, so the grid reappears on the first
    // line.
    LinesMDS->First();
    LinesMDS->EnableControls();
}

QString TStoreInfoForm::GetItemDescription(const QString &barcode)
{
    if (!DataMod)
        return {};
    // Runs once for each line shown. A barcode that is not in ITEMPRICE gives an empty
    // description, and its line is kept.
    const QVariant description
        = fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT IT_DESC FROM ITEMPRICE WHERE IT_BARCODE=:BC"),
                          {{QStringLiteral("BC"), barcode}});
    return description.isValid() ? description.toString() : QString();
}

void TStoreInfoForm::PrintClick()
{
    if (LinesMDS->IsEmpty())
        return;
    const QListWidgetItem *entry = DocumentList->currentItem();
    // The text of the chosen entry, date included, is passed along with the lines; it is empty
    // when no entry is current.
    ShowPrintDestination(*LinesMDS, entry ? entry->text() : QString(), this);
}

QStringList TStoreInfoForm::ExportLines()
{
    QStringList lines;
    // Kept so that the walk below does not move the user's line.
    const int current = LinesMDS->RecNo();
    LinesMDS->DisableControls();
    LinesMDS->First();
    while (!LinesMDS->Eof()) {
        lines << StoreExportLine(LinesMDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString(),
                                 LinesMDS->FieldByName(QStringLiteral("IT_VALUE")).AsFloat());
        LinesMDS->Next();
    }
    // Only a real record number is restored; an empty table has no line to return to.
    if (current > 0)
        LinesMDS->SetRecNo(current);
    LinesMDS->EnableControls();
    return lines;
}

void TStoreInfoForm::ExportClick()
{
    const QListWidgetItem *entry = DocumentList->currentItem();
    if (!entry)
        return;
    // Position 12 is the space after the date, so a full entry yields that space and the 26
    // characters of text. ProposedExportName trims the padding away.
    ExportStoreLines(this, ProposedExportName(entry->text().mid(12, 30)), ExportLines());
}
