/*
 * Shows and edits the settings of three connector kinds in one window class that adds or leaves
 * out controls by kind. LoadParams reads the kind's binary record, fills the controls from it and
 * keeps a snapshot in m_shown. BuiltRecord goes the other way and lays the control values over the
 * loaded record; formModified and SaveParams both work from its result. The VAT codes are not part
 * of what BuiltRecord writes: VatGrid fills itself through the transaction. The three classes at
 * the end only choose a kind, an object name and a title.
 */
#include "DocKindPrmFrm.h"

#include "VatRefRows.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>

#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

using namespace ConnectorSettings;

// Looks texts up under one fixed context, so the three derived windows share the translations of
// their base class.
QString KTr(const char *text)
{
    return QCoreApplication::translate("TRemoteDocKindPrmForm", text);
}

constexpr int PathEditLength = 39;

// The order of the texts matters: BuiltRecord stores the chosen index, not the text, so reordering
// entries would change the meaning of saved records.
QComboBox *NewChoice(QWidget *parent, const QString &name, const QStringList &texts)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(texts);
    return combo;
}

} // namespace

TRemoteDocKindPrmForm::TRemoteDocKindPrmForm(int kind, QWidget *parent)
    : T_ParamForm(parent)
    , PathEdit(new QLineEdit(PanData))
    , CodePageCombo(NewChoice(PanData, QStringLiteral("CPAGE"), {QStringLiteral("437"), QStringLiteral("928")}))
    , DocKindGrid(new QTableWidget(0, 3, PanData))
    , VatGrid(new TVatRefGrid(kind, KTr("Κωδ.ΦΠΑ BackOffice"), PanData))
    , BtnDefault(new QPushButton(KTr("Αρχικές Ρυθμίσεις"), PanData))
    , m_kind(kind)
    , m_record(DefaultRecord(kind))
    , m_shown(m_record)
{
    // The default browser can be replaced from outside, as ChooseFolder is a public member. A
    // cancelled dialog gives an empty string, which SpeedButton1Click takes as "leave the path
    // alone".
    ChooseFolder = [](QWidget *parent, const QString &title, const QString &text, const QString &folder) {
        QFileDialog dialog(parent, title, folder);
        dialog.setLabelText(QFileDialog::LookIn, text);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    if (kind != Kef)
        FormAction().Modified = [this](bool &result) { formModified(result); };
    // This query reads no settings; it only gives the form's dataset a row carrying the kind as
    // RM_ID. The settings themselves come from ReadRecord in LoadParams.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(%1 AS INTEGER) AS RM_ID FROM DUAL").arg(kind));
    PathEdit->setObjectName(QStringLiteral("PATH"));
    PathEdit->setMaxLength(PathEditLength);
    DocKindGrid->setObjectName(QStringLiteral("DocKindGrid"));
    DocKindGrid->setHorizontalHeaderLabels(
        {KTr("ΚΚ"), KTr("Περιγραφή Κίνησης"), kind == UserDefined ? KTr("ΚΚ (Back Office)") : KTr("ΚΚ (BackOffice)")});
    DocKindGrid->verticalHeader()->hide();
    DocKindGrid->horizontalHeader()->setStretchLastSection(true);
    VatGrid->Changed = [this] {
        m_rowEdited = true;
        SetModified(true);
    };

    auto *layout = new QVBoxLayout(PanData);
    auto *fields = new QFormLayout;
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(PathEdit, 1);
    // FolderBtn, DocSepCombo and CodeFieldCombo are created for ASCII alone and stay null for the
    // other kinds, so code that uses the combos must test them first.
    if (kind == Ascii) {
        FolderBtn = new QPushButton(QStringLiteral("..."), PanData);
        pathRow->addWidget(FolderBtn);
        connect(FolderBtn, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    }
    fields->addRow(kind == Kef ? QStringLiteral("Alias") : QStringLiteral("Directory"), pathRow);
    fields->addRow(KTr("Κωδικοσελίδα"), CodePageCombo);
    if (kind == Ascii) {
        DocSepCombo = NewChoice(PanData, QStringLiteral("DOCSEP"),
                                {KTr("Χωρίς Διαχωριστικό"), KTr("Κενή γραμμή (CRLF)")});
        fields->addRow(KTr("Διαχ.Παραστατικών"), DocSepCombo);
    }
    layout->addLayout(fields);
    if (kind == Ascii) {
        auto *stock = new QGroupBox(KTr("Ενημέρωση Αποθήκης"), PanData);
        auto *stockLayout = new QFormLayout(stock);
        CodeFieldCombo = NewChoice(stock, QStringLiteral("CODEF"), {KTr("Κωδικός Είδους"), QStringLiteral("BarCode")});
        stockLayout->addRow(KTr("Κωδικός"), CodeFieldCombo);
        layout->addWidget(stock);
    }
    auto *grids = new QHBoxLayout;
    auto *docKinds = new QVBoxLayout;
    docKinds->addWidget(new QLabel(KTr("Αντιστοίχιση Κ.Αποθήκης"), PanData));
    docKinds->addWidget(DocKindGrid, 1);
    auto *vats = new QVBoxLayout;
    vats->addWidget(new QLabel(KTr("Αντιστοίχιση ΦΠΑ"), PanData));
    vats->addWidget(VatGrid, 1);
    grids->addLayout(docKinds, 3);
    grids->addLayout(vats, 2);
    layout->addLayout(grids, 1);
    layout->addWidget(BtnDefault, 0, Qt::AlignLeft);

    // textEdited and the combos' activated signal fire for user input only, so the setText and
    // setCurrentIndex calls of LoadParams do not mark the form as modified.
    connect(PathEdit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    for (QComboBox *combo : {CodePageCombo, DocSepCombo, CodeFieldCombo})
        if (combo)
            connect(combo, &QComboBox::activated, this, [this] { SetModified(true); });
    connect(DocKindGrid, &QTableWidget::itemChanged, this, [this] {
        // Unlike the signals above, itemChanged also fires when code sets a cell; without this
        // test, filling the grid would count as an edit.
        if (m_filling)
            return;
        m_rowEdited = true;
        SetModified(true);
    });
    connect(BtnDefault, &QPushButton::clicked, this, [this] { BtnDefaultClick(); });
    resize(720, 520);
}

TRemoteDocKindPrmForm::~TRemoteDocKindPrmForm() = default;

int TRemoteDocKindPrmForm::docKindOffset() const
{
    // KEF keeps its document kind table at another place in the record than the ASCII and User
    // Defined kinds, which share one layout.
    return m_kind == Kef ? Layout::KefDocKinds : Layout::FileDocKinds;
}

void TRemoteDocKindPrmForm::LoadParams()
{
    m_record = ReadRecord(IBTransaction(), m_kind);
    const int pathAt = m_kind == Kef ? Layout::KefPath : Layout::FilePath;
    const int codePageAt = m_kind == Kef ? Layout::KefCodePage : Layout::FileCodePage;
    PathEdit->setText(m_record.TextAt(pathAt, Layout::TextCapacity));
    // The substitute is in place before m_shown is taken below, so it does not count as a change
    // by itself; it reaches the database with the next save.
    if (m_kind == Ascii && PathEdit->text().trimmed().isEmpty())
        PathEdit->setText(QStringLiteral(".\\"));
    // Only a stored 1 selects the second entry, "928"; a 0 or any unexpected number falls back to
    // "437". The two ASCII combos follow the same rule.
    CodePageCombo->setCurrentIndex(m_record.Int32At(codePageAt) == 1 ? 1 : 0);
    if (DocSepCombo)
        DocSepCombo->setCurrentIndex(m_record.Int32At(Layout::AsciiDocSeparator) == 1 ? 1 : 0);
    if (CodeFieldCombo)
        CodeFieldCombo->setCurrentIndex(m_record.Int32At(Layout::AsciiCodeField) == 1 ? 1 : 0);
    PrmFDS->FieldByName(QStringLiteral("RM_ID")).SetValue(m_kind);

    m_filling = true;
    DocKindGrid->setRowCount(0);
    const auto rows =
        fb::SelectRows(IBTransaction(), QStringLiteral("SELECT DK_ID, DK_DESC FROM DOCKIND ORDER BY DK_ID"));
    while (rows->next()) {
        const int id = int(rows->asInt64(0));
        const int at = DocKindGrid->rowCount();
        DocKindGrid->insertRow(at);
        auto *key = new QTableWidgetItem(QString::number(id));
        auto *desc = new QTableWidgetItem(rows->asString(1));
        // A negative offset means the record has no cell for this document kind; its third column
        // is then left blank and read-only.
        const int offset = DocKindCell(docKindOffset(), id);
        // A negative cell shows (and is saved) as the kind's own number.
        const int mapped = offset < 0 ? 0 : m_record.Int16At(offset);
        // For document kind 7, a stored 12 shows 12, a stored 0 shows 0 and a stored -1 shows 7.
        auto *cell = new QTableWidgetItem(offset < 0 ? QString() : QString::number(mapped < 0 ? id : mapped));
        key->setData(Qt::UserRole, id);
        for (QTableWidgetItem *fixed : {key, desc})
            fixed->setFlags(fixed->flags() & ~Qt::ItemIsEditable);
        if (offset < 0)
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        DocKindGrid->setItem(at, 0, key);
        DocKindGrid->setItem(at, 1, desc);
        DocKindGrid->setItem(at, 2, cell);
    }
    DocKindGrid->resizeColumnsToContents();
    m_filling = false;
    VatGrid->Fill(IBTransaction());
    // The snapshot is built from the controls, not copied from m_record, because loading may
    // normalise values: a stored -1 is already shown as the kind's own number, and comparing with
    // the raw record would report a change nobody made.
    m_shown = BuiltRecord();
    m_rowEdited = false;
}

void TRemoteDocKindPrmForm::formModified(bool &result) const
{
    // For ASCII an edited row counts even when the bytes match again, for example after typing 6
    // over a 5 and then 5 once more. VAT edits set the same flag, since BuiltRecord does not
    // contain them.
    result = BuiltRecord().Bytes() != m_shown.Bytes() || (m_kind == Ascii && m_rowEdited);
}

TBinaryRecord TRemoteDocKindPrmForm::BuiltRecord() const
{
    // Starting from the loaded record keeps every byte that has no control in this window; a fresh
    // record would lose them on save.
    TBinaryRecord record = m_record;
    record.SetText(m_kind == Kef ? Layout::KefPath : Layout::FilePath, Layout::TextCapacity, PathEdit->text());
    record.SetInt32(m_kind == Kef ? Layout::KefCodePage : Layout::FileCodePage, CodePageCombo->currentIndex());
    if (DocSepCombo)
        record.SetInt32(Layout::AsciiDocSeparator, DocSepCombo->currentIndex());
    if (CodeFieldCombo)
        record.SetInt32(Layout::AsciiCodeField, CodeFieldCombo->currentIndex());
    for (int row = 0; row < DocKindGrid->rowCount(); ++row) {
        // The kind's number comes from the key cell's UserRole data, set in LoadParams. Rows
        // without a cell in the record are skipped, and a text that is not a number is stored as
        // 0.
        const int offset = DocKindCell(docKindOffset(), DocKindGrid->item(row, 0)->data(Qt::UserRole).toInt());
        if (offset >= 0)
            record.SetInt16(offset, DocKindGrid->item(row, 2)->text().toInt());
    }
    return record;
}

void TRemoteDocKindPrmForm::SaveParams()
{
    const TBinaryRecord record = BuiltRecord();
    try {
        // The write goes through the form's transaction. An exception leaves here as DataSetError
        // before the members below are touched, so after a failure the window still compares
        // against the last loaded or saved state.
        WriteRemoteData(IBTransaction(), m_kind, record.Bytes());
    } catch (const std::exception &error) {
        throw DataSetError(QString::fromUtf8(error.what()));
    }
    m_record = record;
    m_shown = record;
    m_rowEdited = false;
}

void TRemoteDocKindPrmForm::BtnDefaultClick()
{
    // The dataset goes into edit state before the controls change; the test avoids calling Edit on
    // one already being edited.
    if (PrmFDS->State() != dsEdit)
        PrmFDS->Edit();
    PathEdit->setText(m_kind == Kef ? QStringLiteral("KEF") : QStringLiteral(".\\"));
    CodePageCombo->setCurrentIndex(m_kind == Kef ? 1 : 0);
    if (DocSepCombo)
        DocSepCombo->setCurrentIndex(1);
    if (CodeFieldCombo)
        CodeFieldCombo->setCurrentIndex(0);
    // User Defined keeps its present mapping. Setting a cell's text fires itemChanged with
    // m_filling off, so a changed mapping also marks the rows as edited.
    if (m_kind != UserDefined)
        for (int row = 0; row < DocKindGrid->rowCount(); ++row)
            if (DocKindGrid->item(row, 2)->flags() & Qt::ItemIsEditable)
                DocKindGrid->item(row, 2)->setText(DocKindGrid->item(row, 0)->text());
    SetModified(true);
    try {
        // The VAT codes are reset through the transaction right here, not held back until
        // SaveParams. A failure is shown, while the other defaults stay in the controls.
        ResetVatRefs(IBTransaction(), m_kind);
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
    // The refill comes after success and failure alike, so the grid shows what the transaction now
    // holds.
    VatGrid->Fill(IBTransaction());
}

void TRemoteDocKindPrmForm::SpeedButton1Click()
{
    const QString folder = ChooseFolder(this, KTr("Επιλογή Φακέλου"),
                                        KTr("Επιλογή φακέλου για την ανταλλαγή δεδομένων ASCII"), PathEdit->text());
    if (folder.isEmpty())
        return;
    if (PrmFDS->State() != dsEdit)
        PrmFDS->Edit();
    // setText does not fire textEdited, so the change has to be reported by the explicit
    // SetModified call.
    PathEdit->setText(folder.left(Layout::TextCapacity));
    SetModified(true);
}

TRemoteKefODBCPrmForm::TRemoteKefODBCPrmForm(QWidget *parent)
    : TRemoteDocKindPrmForm(Kef, parent)
{
    setObjectName(QStringLiteral("RemoteKefODBCPrmForm"));
    setWindowTitle(QStringLiteral("OBDC KΕΦΑΛΑΙΟ "));
}

TRemoteAsciiPrmForm::TRemoteAsciiPrmForm(QWidget *parent)
    : TRemoteDocKindPrmForm(Ascii, parent)
{
    setObjectName(QStringLiteral("RemoteAsciiPrmForm"));
    setWindowTitle(QStringLiteral("Ascii Files"));
}

// This kind uses the file layout like ASCII but gets no folder button, separator or item key
// controls.
TRemoteVeroPrmForm::TRemoteVeroPrmForm(QWidget *parent)
    : TRemoteDocKindPrmForm(UserDefined, parent)
{
    setObjectName(QStringLiteral("RemoteVeroPrmForm"));
    setWindowTitle(QStringLiteral("User Defined - 1"));
}
