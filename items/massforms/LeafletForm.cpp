#include "LeafletForm.h"

#include "MassImportSources.h"

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ui/StyledCellDelegate.h>
#include <documents/forms/ImportFiles.h>
#include <framework/recordforms/GenDbForm.h>
#include <items/forms/LabelPrompt2.h>
#include <items/labels/PrintVForm.h>
#include <items/masstools/LeafletOffers.h>
#include <partners/workbook/PartnerWorkbook.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace prospectusform {

const QStringList ShownColumns{QStringLiteral("IT_CODE"), QStringLiteral("IT_BARCODE"), QStringLiteral("IT_DESC2"),
                               QStringLiteral("VAT_CODE"), QStringLiteral("IP_PRICE"), QStringLiteral("PRICE"),
                               QStringLiteral("IP_POINT"), QStringLiteral("IP_DATEVALID1"), QStringLiteral("IP_DATEVALID2")};

TFieldType TypeOf(const QString &column)
{
    if (column == QLatin1String("IP_DATEVALID1") || column == QLatin1String("IP_DATEVALID2")
        || column == QLatin1String("IP_PRICEDATE"))
        return ftDate;
    if (column == QLatin1String("IP_UPDATETIME"))
        return ftDateTime;
    if (column == QLatin1String("IP_PRICE") || column == QLatin1String("PRICE") || column.startsWith(QLatin1String("IT_STICKER"))
        || column == QLatin1String("IT_FIXQUANT"))
        return ftFloat;
    if (column.endsWith(QLatin1String("_ID")) || column == QLatin1String("IPID") || column == QLatin1String("DP_NO")
        || column == QLatin1String("IP_POINT") || column == QLatin1String("IP_UPDATETYPE")
        || column == QLatin1String("ACC_PRICEID"))
        return ftInteger;
    return ftString;
}

} // namespace prospectusform

TProspectusForm::TProspectusForm(QWidget *parent)
    : T_BForm(parent)
    , ProspectusFDS(new TFIBDataSet(this))
    , ProspectusSource(new TDataSource(this))
    , ItemPriceMDS(new TdxMemData(this))
    , ItemPriceSource(new TDataSource(this))
{
    using namespace prospectusform;
    setObjectName(QStringLiteral("ProspectusForm"));
    setWindowTitle(tr("Διαχείριση Φυλλαδίου"));
    Transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    if (DataMod)
        Transaction.setConnection(&DataMod->IBase);
    ProspectusFDS->setObjectName(QStringLiteral("ProspectusFDS"));
    ProspectusFDS->SetTransaction(&Transaction);
    ProspectusFDS->SetSelectSQL(QStringLiteral("SELECT PRS.* FROM PROSPECTUS PRS ORDER BY PRS_DATEEND DESC"));
    ProspectusSource->SetDataSet(ProspectusFDS);
    QStringList columns = OfferRowColumns();
    columns << QStringLiteral("IT_CODE") << QStringLiteral("PRICE") << QStringLiteral("IPID") << QStringLiteral("IP_ID");
    for (const QString &column : std::as_const(columns)) {
        TField &field = ItemPriceMDS->AddField(column, TypeOf(column), TypeOf(column) == ftString ? 39 : 0);
        field.SetVisible(ShownColumns.contains(column));
        if (column == QLatin1String("IP_PRICE") || column == QLatin1String("PRICE"))
            field.SetDisplayFormat(QStringLiteral("0.00"));
    }
    ItemPriceMDS->FieldByName(QStringLiteral("VAT_CODE")).SetReadOnly(true);
    ItemPriceMDS->FieldByName(QStringLiteral("PRICE")).SetReadOnly(true);
    ItemPriceMDS->FieldByName(QStringLiteral("IT_BARCODE")).OnValidate = [this](TField &field) { LookUpBarcode(field); };
    ItemPriceMDS->FieldByName(QStringLiteral("IP_DATEVALID1")).OnValidate = [this](TField &field) { CheckDate(field, true); };
    ItemPriceMDS->FieldByName(QStringLiteral("IP_DATEVALID2")).OnValidate = [this](TField &field) { CheckDate(field, false); };
    ItemPriceSource->SetDataSet(ItemPriceMDS);

    auto *layout = new QHBoxLayout(PanMain);
    auto *splitter = new QSplitter(PanMain);
    ProspectusGrid = new TDBGrid(splitter);
    ProspectusGrid->setObjectName(QStringLiteral("ProspectusGrid"));
    ProspectusGrid->SetDataSource(ProspectusSource);
    ProspectusGrid->SetReadOnly(true);
    ProspectusGrid->SetColumns({{QStringLiteral("PRS_CODE"), tr("Κωδικός"), 60}, {QStringLiteral("PRS_DESC"), tr("Περιγραφή"), 160}});
    ProspectusGrid->setItemDelegate(new TStyledCellDelegate(
        ProspectusGrid->itemDelegate(),
        [this](QStyleOptionViewItem &option, const QModelIndex &index) {
            if (index.row() >= ProspectusFDS->FetchedCount())
                return;
            const QDate start = ProspectusFDS->ValueAt(index.row(), ProspectusFDS->FieldByName(QStringLiteral("PRS_DATESTART"))).toDate();
            const QDate end = ProspectusFDS->ValueAt(index.row(), ProspectusFDS->FieldByName(QStringLiteral("PRS_DATEEND"))).toDate();
            const QDate today = GetWorkingDate().date();
            if (start > today || today > end)
                SetCellTextColor(option, QColor(128, 128, 128));
        },
        ProspectusGrid));
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *header = new QFormLayout;
    EdCode = new QLineEdit(right);
    EdCode->setMaxLength(5);
    EdDesc = new QLineEdit(right);
    EdDesc->setMaxLength(39);
    EdStart = new QDateEdit(right);
    EdEnd = new QDateEdit(right);
    for (QDateEdit *date : {EdStart, EdEnd}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    auto *period = new QHBoxLayout;
    period->addWidget(EdStart);
    period->addWidget(new QLabel(tr("έως"), right));
    period->addWidget(EdEnd);
    header->addRow(tr("Κωδικός"), EdCode);
    header->addRow(tr("Περιγραφή"), EdDesc);
    header->addRow(tr("Διάρκεια Φυλλαδίου"), period);
    rightLayout->addLayout(header);
    CommonPrice = new QCheckBox(tr("Ενιαία Τιμή σε όλα τα Barcode"), right);
    rightLayout->addWidget(CommonPrice);
    GridDetail = new TDBGrid(right);
    GridDetail->setObjectName(QStringLiteral("GridDetail"));
    GridDetail->SetDataSource(ItemPriceSource);
    GridDetail->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 80},
                            {QStringLiteral("IT_BARCODE"), tr("BarCode"), 110},
                            {QStringLiteral("IT_DESC2"), tr("Συνοπτική Περιγραφή"), 170},
                            {QStringLiteral("VAT_CODE"), tr("ΦΠΑ"), 35},
                            {QStringLiteral("IP_PRICE"), tr("Τιμή Προσφ."), 75},
                            {QStringLiteral("PRICE"), tr("Λ.Τιμή"), 70},
                            {QStringLiteral("IP_POINT"), tr("Πόντοι"), 50},
                            {QStringLiteral("IP_DATEVALID1"), tr("Έναρξη"), 85},
                            {QStringLiteral("IP_DATEVALID2"), tr("Λήξη"), 85}});
    GridDetail->setMinimumHeight(180);
    GridDetail->setItemDelegateForColumn(
        4, new TStyledCellDelegate(GridDetail->itemDelegateForColumn(4),
                                   [this](QStyleOptionViewItem &option, const QModelIndex &index) {
                                       if (index.row() >= ItemPriceMDS->RecordCount())
                                           return;
                                       const double offer = ItemPriceMDS->ValueAt(index.row(), ItemPriceMDS->FieldByName(QStringLiteral("IP_PRICE"))).toDouble();
                                       const double regular = ItemPriceMDS->ValueAt(index.row(), ItemPriceMDS->FieldByName(QStringLiteral("PRICE"))).toDouble();
                                       option.font.setBold(true);
                                       SetCellTextColor(option, regular > offer ? QColor(0, 128, 0) : QColor(255, 0, 0));
                                   },
                                   GridDetail));
    rightLayout->addWidget(GridDetail, 1);
    auto *buttons = new QHBoxLayout;
    auto *newButton = new QPushButton(tr("Νέο Φυλλάδιο"), right);
    buttons->addWidget(newButton);
    buttons->addStretch(1);
    rightLayout->addLayout(buttons);
    splitter->addWidget(ProspectusGrid);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter);

    GridMenu = new QMenu(this);
    GridMenu->addAction(tr("Διαγραφή εγγραφής"), this, [this] {
        if (m_prsId != 0) {
            ShowMessageKind(tr("Η προρφορά δεν μπορεί να διαγραφή"), QString(), MessageIcon::Warning);
            return;
        }
        if (!ItemPriceMDS->IsEmpty())
            ItemPriceMDS->Delete();
    });
    GridMenu->addSeparator();
    GridMenu->addAction(tr("Εισαγωγή φυλλαδίου από αρχείο"), this, [this] {
        const QString name = ChooseFile ? ChooseFile() : QString();
        if (!name.isEmpty())
            ImportFile(name);
    });
    GridMenu->addAction(tr("Εξαγωγή φυλλαδίου σε αρχείο"), this, [this] {
        const QString name = ChooseSaveFile ? ChooseSaveFile(LeafletFileName(EdCode->text())) : QString();
        if (!name.isEmpty())
            ExportFile(name);
    });
    GridMenu->addAction(tr("Εισαγωγή Ειδών απο Φορ. Τερματικό"), this, [this] {
        if (const auto lines = ReceiveTerminalLines(this, TerminalRecordKind::PriceLists, TTerminalLineFormat::PriceRecord))
            ImportProspectusLines(*lines, LeafletSeparator, true);
    });
    GridMenu->addAction(tr("Εισαγωγή Ειδών απο Φορ. Τερματικό (Store)"), this, [this] {
        if (const auto lines = PickPriceListStoreLines())
            ImportProspectusLines(*lines, QLatin1Char(' '), true);
    });
    ExcelMenu = GridMenu->addMenu(tr("Εισαγωγή Ειδών απο Excel"));
    ExcelMenu->addAction(tr("0 - Αρχείο Kestrano"), this, [this] {
        if (!EdStart->date().isValid() || !EdEnd->date().isValid()) {
            ShowMessageKind(tr("Δεν έχει οριστεί διάρκεια φυλλαδίου."), QString(), MessageIcon::Warning);
            return;
        }
        const QString name = ChooseWorkbook ? ChooseWorkbook() : QString();
        TLeafletLayout layout;
        layout.Fixed = true;
        if (!name.isEmpty())
            ImportWorkbook(name, layout);
    });
    GridMenu->addSeparator();
    GridMenu->addAction(tr("Εκτύπωση Ετικετών με τιμή προσφοράς"), this, [this] { PrintOfferLabels(false); });
    GridMenu->addAction(tr("Εκτύπωση Ετικετών με τιμή λιανικής"), this, [this] { PrintOfferLabels(true); });
    GridDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { GridMenu->popup(GridDetail->viewport()->mapToGlobal(position)); });
    connect(GridDetail, &QAbstractItemView::doubleClicked, this, [this] {
        const QVariant id = ItemPriceMDS->IsEmpty() ? QVariant() : ItemPriceMDS->FieldByName(QStringLiteral("IT_ID")).Value();
        if (!id.isNull())
            OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID = ") + QString::number(id.toInt()),
                                  10001);
    });
    connect(ProspectusSource, &TDataSource::dataSetScrolled, this, [this] { ShowCurrentLeaflet(); });
    connect(newButton, &QPushButton::clicked, this, [this] { NewLeaflet(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        if (SaveLeafletClick())
            PrintOfferLabels(false);
    });
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QStringLiteral("."), ImportFileFilter());
    };
    ChooseSaveFile = [this](const QString &proposed) {
        return QFileDialog::getSaveFileName(this, QString(), QStringLiteral("./") + proposed, ImportFileFilter());
    };
    ChooseWorkbook = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QStringLiteral("."),
                                            tr("Αρχεία Excel (*.xls *.xlsx);;Όλα τα αρχεία (*.*)"));
    };
    SetClientSize(QSize(810, 424));
}

TProspectusForm::~TProspectusForm() = default;

void TProspectusForm::FormCreate()
{
    T_BForm::FormCreate();
    ItemPriceMDS->Open();
    if (!DataMod)
        return;
    if (!Transaction.isActive())
        Transaction.start();
    ProspectusFDS->Open();
    AddExcelLayoutMenus();
    if (ProspectusFDS->IsEmpty())
        NewLeaflet();
    else
        ShowCurrentLeaflet();
}

void TProspectusForm::AddExcelLayoutMenus()
{
    const auto layouts = fb::SelectRows(DataMod->IBTransaction,
                                        QStringLiteral("SELECT PE.PE_ID, PE.PE_CODE, PE.PE_DESC FROM PROSPECTUSEXCEL PE "
                                                       "WHERE PE.PE_TYPE=:TYPE ORDER BY PE.PE_CODE"),
                                        {{QStringLiteral("TYPE"), 0}});
    while (layouts->next()) {
        const int id = int(layouts->asInt64(0));
        ExcelMenu->addAction(layouts->asString(1).trimmed() + QStringLiteral(" - ") + layouts->asString(2).trimmed(), this,
                             [this, id] {
                                 const std::optional<TLeafletLayout> layout = ReadLeafletLayout(DataMod->IBTransaction, id);
                                 if (!layout)
                                     return;
                                 CommonPrice->setChecked(layout->CommonPrice);
                                 const QString name = layout->FileName.isEmpty() && ChooseWorkbook ? ChooseWorkbook()
                                                                                                   : layout->FileName;
                                 if (!name.isEmpty())
                                     ImportWorkbook(name, *layout);
                             });
    }
}

TLeafletHeader TProspectusForm::Header() const
{
    return {EdCode->text().trimmed(), EdDesc->text().trimmed(), EdStart->date(), EdEnd->date()};
}

void TProspectusForm::NewLeaflet()
{
    m_prsId = 0;
    EdCode->clear();
    EdDesc->clear();
    EdStart->setDate(GetWorkingDate().date());
    EdEnd->setDate(GetWorkingDate().date());
    ItemPriceMDS->Close();
    ItemPriceMDS->Open();
}

void TProspectusForm::ShowCurrentLeaflet()
{
    if (m_filling || !ProspectusFDS->Active() || ProspectusFDS->IsEmpty())
        return;
    m_prsId = ProspectusFDS->FieldByName(QStringLiteral("PRS_ID")).Value().toInt();
    EdCode->setText(ProspectusFDS->FieldByName(QStringLiteral("PRS_CODE")).AsString());
    EdDesc->setText(ProspectusFDS->FieldByName(QStringLiteral("PRS_DESC")).AsString());
    EdStart->setDate(ProspectusFDS->FieldByName(QStringLiteral("PRS_DATESTART")).Value().toDate());
    EdEnd->setDate(ProspectusFDS->FieldByName(QStringLiteral("PRS_DATEEND")).Value().toDate());
    ItemPriceMDS->Close();
    ItemPriceMDS->Open();
    for (const QVariantMap &row : LeafletOfferRowsOf(Transaction, Header()))
        AddOfferRow(row);
    ItemPriceMDS->First();
}

void TProspectusForm::AddOfferRow(const QVariantMap &row)
{
    m_filling = true;
    ItemPriceMDS->Append();
    for (TField *field : ItemPriceMDS->Fields())
        if (row.contains(field->FieldName()))
            field->SetComputedValue(row.value(field->FieldName()));
    ItemPriceMDS->Post();
    m_filling = false;
}

void TProspectusForm::LookUpBarcode(TField &field)
{
    if (m_filling)
        return;
    const QString barcode = field.Value().toString().trimmed();
    if (barcode.isEmpty())
        return;
    const QVariantMap regular = RegularRowForOffer(DataMod->IBTransaction, barcode);
    if (regular.isEmpty())
        ShowErrorAbort(tr("Δεν βρέθηκαν εγγραφές"));
    m_filling = true;
    const QVariantMap row = NewOfferRow(regular, Header(), GetWorkingDate().date());
    for (TField *target : ItemPriceMDS->Fields())
        if (target != &field && row.contains(target->FieldName()))
            target->SetComputedValue(row.value(target->FieldName()));
    m_filling = false;
}

void TProspectusForm::CheckDate(TField &field, bool start)
{
    if (m_filling)
        return;
    const QDate leaflet = start ? EdStart->date() : EdEnd->date();
    if (field.Value().toDate() == leaflet)
        return;
    ShowMessageKind(tr("Η ημερομηνία δεν αντιστοιχεί με την ημερομηνία του φυλλαδίου."), QString(), MessageIcon::Error);
    throw EAbort();
}

void TProspectusForm::ImportProspectusLines(const QStringList &lines, QChar separator, bool linesOnly)
{
    if (ItemPriceMDS->State() == dsInsert || ItemPriceMDS->State() == dsEdit)
        ItemPriceMDS->Cancel();
    QList<TLeafletOffer> offers;
    bool header = !linesOnly;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (header) {
            header = false;
            const TLeafletHeader read = ReadLeafletHeader(line);
            NewLeaflet();
            EdCode->setText(read.Code);
            EdDesc->setText(read.Description);
            if (!read.Start.isValid() || !read.End.isValid()) {
                ShowMessageKind(tr("Δεν έχει οριστεί διάρκεια φυλλαδίου."), QString(), MessageIcon::Warning);
                return;
            }
            EdStart->setDate(read.Start);
            EdEnd->setDate(read.End);
            continue;
        }
        offers.append(ReadLeafletLine(line, separator));
    }
    if (!EdStart->date().isValid() || !EdEnd->date().isValid()) {
        ShowMessageKind(tr("Δεν έχει οριστεί διάρκεια φυλλαδίου."), QString(), MessageIcon::Warning);
        return;
    }
    const TCursorGuard wait;
    const TLeafletRows rows =
        LeafletOfferRows(DataMod->IBTransaction, offers, CommonPrice->isChecked(), Header(), GetWorkingDate().date());
    for (const QVariantMap &row : rows.Rows)
        AddOfferRow(row);
    OfferMassImportErrors(rows.Errors, this);
}

void TProspectusForm::ImportFile(const QString &fileName)
{
    QStringList lines;
    if (ReadImportLines(fileName, lines))
        ImportProspectusLines(lines, LeafletSeparator, false);
}

bool TProspectusForm::ExportFile(const QString &fileName)
{
    QList<TLeafletOffer> offers;
    for (const QVariantMap &row : OfferRows())
        offers.append({row.value(QStringLiteral("IT_BARCODE")).toString().trimmed(),
                       row.value(QStringLiteral("IP_PRICE")).toDouble(), row.value(QStringLiteral("IP_POINT")).toInt()});
    const QByteArray text = LeafletFileText(Header(), offers);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

void TProspectusForm::ImportWorkbook(const QString &fileName, const TLeafletLayout &layout)
{
    TLeafletWorkbookLines read;
    try {
        const TCursorGuard wait;
        read = ReadLeafletWorkbook(fileName, layout);
    } catch (const EWorkbookError &error) {
        ShowMessageKind(error.Text(), QString(), MessageIcon::Error);
        return;
    }
    for (const QString &error : std::as_const(read.HeaderErrors))
        ShowMessageKind(error, QString(), MessageIcon::Error);
    if (!read.Error.isEmpty()) {
        ShowMessageKind(read.Error, QString(), MessageIcon::Error);
        return;
    }
    ImportProspectusLines(read.Lines, LeafletSeparator, !read.HasHeader);
}

QList<QVariantMap> TProspectusForm::OfferRows() const
{
    QList<QVariantMap> rows;
    if (ItemPriceMDS->State() == dsInsert || ItemPriceMDS->State() == dsEdit)
        ItemPriceMDS->Post();
    for (int row = 0; row < ItemPriceMDS->RecordCount(); ++row) {
        QVariantMap values;
        for (TField *field : ItemPriceMDS->Fields())
            values.insert(field->FieldName(), ItemPriceMDS->ValueAt(row, *field));
        if (!values.value(QStringLiteral("IT_ID")).isNull())
            rows.append(values);
    }
    return rows;
}

bool TProspectusForm::SaveLeafletClick()
{
    if (ItemPriceMDS->State() == dsInsert && ItemPriceMDS->FieldByName(QStringLiteral("IT_ID")).IsNull())
        ItemPriceMDS->Cancel();
    const TLeafletHeader header = Header();
    if (header.Code.isEmpty() || header.Description.isEmpty()) {
        ShowMessageKind(tr("Ανεπαρκή στοιχεία: ") + (header.Code.isEmpty() ? tr("Κωδικός") : tr("Περιγραφή")), QString(),
                        MessageIcon::Error);
        return false;
    }
    try {
        const TCursorGuard wait;
        m_prsId = SaveLeaflet(Transaction, m_prsId, header, OfferRows());
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return false;
    }
    const int saved = m_prsId;
    m_filling = true;
    ProspectusFDS->Close();
    ProspectusFDS->Open();
    ProspectusFDS->Locate(QStringLiteral("PRS_ID"), saved);
    m_filling = false;
    ShowCurrentLeaflet();
    return true;
}

void TProspectusForm::PrintOfferLabels(bool regularPrice)
{
    if (AskQuestion(tr("Εκτύπωση αλλαγών τιμών φυλλαδίου;"), QString(), mrNo) != mrYes)
        return;
    TPrinterItemForm2 prompt(this);
    if (prompt.exec() != mrOk || prompt.PrinterId == 0 || prompt.FormId == 0)
        return;
    QList<int> records;
    if (regularPrice) {
        for (const QVariantMap &row : OfferRows())
            if (!row.value(QStringLiteral("IPID")).isNull())
                records.append(row.value(QStringLiteral("IPID")).toInt());
    } else {
        const auto offers = fb::SelectRows(
            DataMod->IBTransaction,
            QStringLiteral("SELECT IP.IP_ID FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
                           "WHERE IP.IP_DATEVALID1 = :DATE1 AND IP.IP_DATEVALID2 = :DATE2 AND IP.IP_ID > 0 AND "
                           "(IP.IP_UPDATETYPE = :TYPE1 OR IP.IP_UPDATETYPE = :TYPE2) ORDER BY IP.IT_BARCODE, IP.IP_DATEVALID1"),
            {{QStringLiteral("DATE1"), EdStart->date()}, {QStringLiteral("DATE2"), EdEnd->date()},
             {QStringLiteral("TYPE1"), 6}, {QStringLiteral("TYPE2"), 4}});
        while (offers->next())
            records.append(int(offers->asInt64(0)));
    }
    const int kind = regularPrice ? 10 : 8;
    for (const int record : std::as_const(records))
        for (int copy = 0; copy < prompt.Copies; ++copy)
            if (!TPrinterItemForm2::PrintLabel(kind, record, prompt.PrinterId, prompt.FormId))
                return;
}
