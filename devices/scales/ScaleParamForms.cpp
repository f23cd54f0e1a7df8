/*
 * Builds the parameter dialogs of the scale models over one dataset row. The base form lays out
 * the page, fills the controls when shown (defaults for a new row, the stored SC_TABLE block
 * otherwise) and writes the block back in done. The derived forms add their controls and supply
 * ApplyDefaults, ShowBlock and FillBlock, where ShowBlock and FillBlock must agree on the same
 * byte offsets. Port settings go straight into fields of the row, not into the block.
 * CreateScaleParamForm picks the form for a model code.
 */
#include "ScaleParamForms.h"

#include "ScaleLoader.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {
QString trParams()
{
    // The context is named here because a free function has no tr() of its own; the forms that
    // share this title thus share one translation.
    return QCoreApplication::translate("T_ScaleParamForm", "Παράμετροι Ζυγιστικών Μηχανών");
}
} // namespace

// The row stays the caller's and must outlive the dialog, which still writes to it in done. The
// serial flag decides whether the model text and the port group are built.
T_ScaleParamForm::T_ScaleParamForm(TDataSet *row, bool serial, QWidget *parent)
    : T_ModalForm(parent)
    , Row(row)
    , RowSource(new TDataSource(this))
    , BtnDefaults(new QPushButton(tr("Αρχικές Ρυθμίσεις"), PanButton))
    , m_serial(serial)
{
    RowSource->SetDataSet(row);
    BtnDefaults->setObjectName(u"BtnDefaults"_s);
    if (auto *buttons = qobject_cast<QBoxLayout *>(PanButton->layout()))
        buttons->insertWidget(0, BtnDefaults);
    // The virtual call happens at the click, when the derived form is complete, so it reaches that
    // form's own defaults.
    connect(BtnDefaults, &QPushButton::clicked, this, [this] { ApplyDefaults(); });
    // Both file actions are replaceable function members; the buttons look them up at the click,
    // so a replacement set after construction takes effect.
    ChooseFile = [this](const QString &filter, const QString &current) {
        return QFileDialog::getOpenFileName(this, QString(), current, filter);
    };
    OpenFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    auto *pages = new QTabWidget(PanClient);
    auto *page = new QWidget(pages);
    pages->addTab(page, tr("Στοιχεία - Επικοινωνία"));
    auto *pageLayout = new QVBoxLayout(page);
    Fields = new QFormLayout;
    if (serial) {
        ModelText = new QLineEdit(page);
        ModelText->setObjectName(u"ModelText"_s);
        ModelText->setReadOnly(true);
        Fields->addRow(tr("Τύπος"), ModelText);
        auto *group = new QGroupBox(tr("Θύρα Επικοινωνίας"), page);
        auto *portFields = new QFormLayout(group);
        // The field name also serves as the object name, so a combo box can be found by the field
        // it edits.
        const auto addPort = [&](const QString &label, const QString &field) {
            auto *combo = new TDBLookupComboBox(group);
            combo->setObjectName(field);
            combo->SetDataSource(RowSource);
            combo->SetDataField(field);
            portFields->addRow(label, combo);
        };
        addPort(tr("Σειριακή Θύρα (Com Port)"), u"COMPORT"_s);
        addPort(tr("Ταχύτητα (Baud Rate)"), u"BAUDRATE"_s);
        addPort(tr("Μήκος Ψηφ. Λέξης (Data Bits)"), u"DATABIT"_s);
        addPort(tr("Ψηφίο Ισοτιμίας (Parity Bit)"), u"PARITY"_s);
        addPort(tr("Ψηφία Τέλους (Stop Bits)"), u"STOPBIT"_s);
        pageLayout->addLayout(Fields);
        pageLayout->addWidget(group);
    } else {
        pageLayout->addLayout(Fields);
    }
    pageLayout->addStretch(1);
    auto *client = qobject_cast<QBoxLayout *>(PanClient->layout());
    // A widget can have only one layout, so a new one is created only when the panel has none.
    if (client)
        client->addWidget(pages);
    else
        (new QVBoxLayout(PanClient))->addWidget(pages);
    setMinimumWidth(520);
}

T_ScaleParamForm::~T_ScaleParamForm() = default;

void T_ScaleParamForm::EnsureEditing()
{
    // A row being inserted must stay in that state, hence Edit() is called only when the row is in
    // neither of the two.
    if (Row->State() != dsEdit && Row->State() != dsInsert)
        Row->Edit();
}

// The numbers are positions in the lists of ScaleModels.cpp, not physical values: (0, 6, 0, 1, 1)
// reads as no parity, 9600 b/s, COM1, 8 bits and 1 stop bit. It also puts the row into edit state,
// on which field writes after the call can rely.
void T_ScaleParamForm::SetPortDefaults(int parity, int baud, int port, int dataBits, int stopBits)
{
    EnsureEditing();
    Row->FieldByName(u"SC_PARITY"_s).SetAsInteger(parity);
    Row->FieldByName(u"SC_BAUD"_s).SetAsInteger(baud);
    Row->FieldByName(u"SC_PORTNO"_s).SetAsInteger(port);
    Row->FieldByName(u"SC_DATA"_s).SetAsInteger(dataBits);
    Row->FieldByName(u"SC_STOPBIT"_s).SetAsInteger(stopBits);
}

QLineEdit *T_ScaleParamForm::AddPathRow(const QString &label, const QString &filter, bool withOpen)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(row);
    // The blocks keep a path as a length byte and up to 127 characters, 128 bytes in all.
    edit->setMaxLength(127);
    edit->setMinimumWidth(300);
    auto *browse = new QPushButton(u"..."_s, row);
    browse->setMaximumWidth(36);
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    // The edit pointer and the filter are captured by value because the lambda runs long after
    // this call has returned.
    connect(browse, &QPushButton::clicked, this, [this, edit, filter] {
        const QString chosen = ChooseFile ? ChooseFile(filter, edit->text()) : QString();
        // An empty answer means that nothing was chosen, and the old path stays.
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    if (withOpen) {
        auto *open = new QPushButton(tr("Άνοιγμα"), row);
        open->setObjectName(u"BtnOpen"_s);
        layout->addWidget(open);
        connect(open, &QPushButton::clicked, this, [this, edit] {
            if (!edit->text().isEmpty() && OpenFile)
                OpenFile(edit->text());
        });
    }
    Fields->addRow(new QLabel(label, this), row);
    // Only ever widens the form: the 520 set by the constructor becomes 680, and a second path row
    // changes nothing.
    setMinimumWidth(std::max(minimumWidth(), 680));
    return edit;
}

void T_ScaleParamForm::FormShow()
{
    T_ModalForm::FormShow();
    // A new row has no block to show yet. The defaults are written into the controls and the row,
    // and done later builds the block from them.
    if (Row->State() == dsInsert) {
        ApplyDefaults();
        return;
    }
    const int size = BlockSize();
    if (size <= 0)
        return;
    const QByteArray stored = Row->FieldByName(u"SC_TABLE"_s).AsBytes();
    // An empty or oversized blob leaves the controls as the constructor made them. A shorter one
    // is shown, its missing end reading as zeros.
    if (stored.isEmpty() || stored.size() > size)
        return;
    try {
        ShowBlock(TScaleParamBlock(size, stored));
    } catch (const std::exception &) {
        ShowMessageKind(tr("Δεν έχουν ορισθεί οι παράμετροι!"), QString(), MessageIcon::Information);
    }
}

// Writes the block before the base class ends the dialog, so an exception on the way, from Post
// for example, leaves the base done uncalled. A form without a block leaves the row unposted here.
void T_ScaleParamForm::done(int result)
{
    const int size = BlockSize();
    if (size > 0) {
        EnsureEditing();
        // Must come before FillBlock: TProLineScaleForm reads WIDTH from the row, not from its
        // edit, so a value still being typed has to reach the field first.
        Row->UpdateRecord();
        const QByteArray stored = Row->FieldByName(u"SC_TABLE"_s).AsBytes();
        // Starts from the stored bytes so that those no control covers survive, such as bytes 8 to
        // 23 of the 24-byte Athena block. An oversized blob is dropped and the block starts from
        // zeros.
        TScaleParamBlock block(size, stored.size() <= size ? stored : QByteArray());
        FillBlock(block);
        Row->FieldByName(u"SC_TABLE"_s).SetValue(block.Bytes());
        Row->Post();
    }
    T_ModalForm::done(result);
}

// ---------------------------------------------------------------- models 1, 4

TProLineScaleForm::TProLineScaleForm(TDataSet *row, QWidget *parent)
    : T_ScaleParamForm(row, true, parent), AddressBox(new QComboBox(this)), WidthEdit(new TDBEdit(this))
{
    setObjectName(u"ProLineScaleForm"_s);
    setWindowTitle(trParams());
    AddressBox->setObjectName(u"AddressBox"_s);
    // The items run from 0 without gaps, so the index of an item is the address itself.
    for (int address = 0; address <= 15; ++address)
        AddressBox->addItem(QString::number(address));
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so
    // ShowBlock and ApplyDefaults can set the box without writing to the row again.
    connect(AddressBox, &QComboBox::activated, this, [this](int index) {
        EnsureEditing();
        Row->FieldByName(u"ADDRESS"_s).SetAsInteger(index);
    });
    auto *width = static_cast<TDBEdit *>(WidthEdit);
    width->SetDataSource(RowSource);
    width->SetDataField(u"WIDTH"_s);
    Fields->addRow(tr("Address Id"), AddressBox);
    Fields->addRow(tr("Μήκος Περιγραφής"), WidthEdit);
}

void TProLineScaleForm::ApplyDefaults()
{
    // Even parity, 4800 b/s, COM3, 8 bits and 1 stop bit by the list positions. The call comes
    // first because it opens the row for the two field writes below.
    SetPortDefaults(2, 5, 2, 1, 1);
    Row->FieldByName(u"ADDRESS"_s).SetAsInteger(1);
    Row->FieldByName(u"WIDTH"_s).SetAsInteger(24);
    AddressBox->setCurrentIndex(1);
}

// Copies the block's two integers into row fields, since the width edit is bound to the row; that
// is why this method needs the row in edit state.
void TProLineScaleForm::ShowBlock(const TScaleParamBlock &block)
{
    EnsureEditing();
    Row->FieldByName(u"ADDRESS"_s).SetAsInteger(block.Int32At(0));
    Row->FieldByName(u"WIDTH"_s).SetAsInteger(block.Int32At(4));
    // The box has no item for an address outside 0 to 15: with 16 it shows no selection, while the
    // field keeps the 16.
    AddressBox->setCurrentIndex(block.Int32At(0) >= 0 && block.Int32At(0) <= 15 ? block.Int32At(0) : -1);
}

// Address at bytes 0 to 3, width at 4 to 7, both taken from the row, where the controls and
// ShowBlock put them.
void TProLineScaleForm::FillBlock(TScaleParamBlock &block)
{
    block.SetInt32At(0, Row->FieldByName(u"ADDRESS"_s).AsInteger());
    block.SetInt32At(4, Row->FieldByName(u"WIDTH"_s).AsInteger());
}

// ---------------------------------------------------------------- models 2, 3

TLoaderFileScaleForm::TLoaderFileScaleForm(TDataSet *row, const QString &caption, QString defaultPath,
                                           QWidget *parent)
    : T_ScaleParamForm(row, false, parent), m_defaultPath(std::move(defaultPath))
{
    setWindowTitle(caption);
    ParamFile = AddPathRow(tr("Αρχείο Παραμέτρων"), tr("Ini Files (*.ini *.INI)"), true);
    ParamFile->setObjectName(u"ParamFile"_s);
    ShowTransfer = new QCheckBox(tr("Προβολή της διαδικασίας μεταφοράς δεδομένων"), this);
    Fields->addRow(ShowTransfer);
}

// The path comes from the derived form's constructor, so the two models that share this form
// differ only in caption, default file and object name.
void TLoaderFileScaleForm::ApplyDefaults()
{
    ParamFile->setText(m_defaultPath);
    ShowTransfer->setChecked(false);
}

// The path fills bytes 0 to 127, length byte included, and the check mark is byte 128, which makes
// up the 129 bytes of LoaderFile. Only the value 1 counts as checked.
void TLoaderFileScaleForm::ShowBlock(const TScaleParamBlock &block)
{
    ParamFile->setText(block.StringAt(0, 127));
    ShowTransfer->setChecked(block.ByteAt(128) == 1);
}

void TLoaderFileScaleForm::FillBlock(TScaleParamBlock &block)
{
    block.SetStringAt(0, 127, ParamFile->text());
    block.SetByteAt(128, ShowTransfer->isChecked() ? 1 : 0);
}

TBizerbaScaleForm::TBizerbaScaleForm(TDataSet *row, QWidget *parent)
    : TLoaderFileScaleForm(row, u"Bizerba Retail Scale BS"_s, ScalesPath(u"BIZERBA/BIZER_SW.INI"_s), parent)
{
    setObjectName(u"BizerbaScaleForm"_s);
}

TDiBalScaleForm::TDiBalScaleForm(TDataSet *row, QWidget *parent)
    : TLoaderFileScaleForm(row, u"DIBAL Series K"_s, ScalesPath(u"DIBAL/DIBCTRL.TXT"_s), parent)
{
    setObjectName(u"DiBalScaleForm"_s);
}

// ---------------------------------------------------------------- model 5

TDigiSMScaleForm::TDigiSMScaleForm(TDataSet *row, QWidget *parent) : T_ScaleParamForm(row, false, parent)
{
    setObjectName(u"DigiSMScaleForm"_s);
    setWindowTitle(u"DIGI SM Series"_s);
    ParamFile = AddPathRow(tr("Αρχείο Παραμέτρων"), u"Ini Files (*.ini)"_s, true);
    ParamFile->setObjectName(u"ParamFile"_s);
    Program = AddPathRow(tr("Εκτελέσιμο"), u"All Files (*)"_s, false);
    Program->setObjectName(u"Program"_s);
    WeighingGroup = new QCheckBox(tr("Ενεργοποίηση Ομάδα Ζύγισης"), this);
    Fields->addRow(WeighingGroup);
}

void TDigiSMScaleForm::ApplyDefaults()
{
    ParamFile->setText(ScalesPath(u"LIBRA/LIBRA.INI"_s));
    Program->setText(u"LIBRA.EXE"_s);
}

// Two paths and a flag: bytes 0 to 127, 129 to 256 and 257. Byte 128 belongs to no control here,
// and FillBlock leaves it as stored.
void TDigiSMScaleForm::ShowBlock(const TScaleParamBlock &block)
{
    ParamFile->setText(block.StringAt(0, 127));
    const QString program = block.StringAt(129, 127);
    // A block that ends before offset 129 reads as an empty program name and gets the standard
    // one; so does a name of blanks only.
    Program->setText(program.trimmed().isEmpty() ? u"LIBRA.EXE"_s : program);
    WeighingGroup->setChecked(block.ByteAt(257) == 1);
}

void TDigiSMScaleForm::FillBlock(TScaleParamBlock &block)
{
    block.SetStringAt(0, 127, ParamFile->text());
    block.SetStringAt(129, 127, Program->text());
    block.SetByteAt(257, WeighingGroup->isChecked() ? 1 : 0);
}

// ---------------------------------------------------------------- model 6

TDigiRM40Form::TDigiRM40Form(TDataSet *row, QWidget *parent)
    : T_ScaleParamForm(row, true, parent), FontSize(new QLineEdit(this))
{
    setObjectName(u"DigiRM40Form"_s);
    setWindowTitle(trParams());
    FontSize->setObjectName(u"FontSize"_s);
    Fields->addRow(tr("Μέγεθος"), FontSize);
    // The size is an application setting, not part of the row, so the scales of this model share
    // one value. It is read only while the database is connected, with 8 when nothing is set.
    if (DataMod && DataMod->GetConnected())
        FontSize->setText(QString::number(GetAppInfoInt(u"DIGIRM40_FONTSIZE"_s, 8)));
}

void TDigiRM40Form::ApplyDefaults()
{
    SetPortDefaults(0, 6, 0, 1, 1);
}

// Saves the font size only when the dialog is accepted and the text is a whole number: " 12 " is
// stored as 12, while "12pt" leaves the old setting. The base class then handles the row and
// closes the dialog.
void TDigiRM40Form::done(int result)
{
    if (result == mrOk) {
        bool number = false;
        const int size = FontSize->text().trimmed().toInt(&number);
        if (number)
            SetAppInfoInt(u"DIGIRM40_FONTSIZE"_s, size);
    }
    T_ScaleParamForm::done(result);
}

// ---------------------------------------------------------------- models 7, 9

TScaleParamForm::TScaleParamForm(TDataSet *row, QWidget *parent) : T_ScaleParamForm(row, true, parent)
{
    setObjectName(u"ScaleParamForm"_s);
    setWindowTitle(trParams());
}

// The port fields are all that this form edits: it adds no controls of its own and has no block
// methods here.
void TScaleParamForm::ApplyDefaults()
{
    SetPortDefaults(0, 6, 0, 1, 1);
}

// ---------------------------------------------------------------- model 8

TDsp500Prm::TDsp500Prm(TDataSet *row, QWidget *parent)
    : T_ScaleParamForm(row, true, parent), Label(new QLineEdit(this)), Prefix(new QLineEdit(this))
{
    setObjectName(u"Dsp500Prm"_s);
    setWindowTitle(trParams());
    Label->setObjectName(u"Label"_s);
    Prefix->setObjectName(u"Prefix"_s);
    Fields->addRow(tr("Ετικέτα"), Label);
    Fields->addRow(tr("BarCode Prefix"), Prefix);
}

void TDsp500Prm::ApplyDefaults()
{
    SetPortDefaults(0, 6, 0, 1, 1);
    Label->setText(u"1"_s);
    Prefix->setText(u"29"_s);
}

// The label takes bytes 0 to 2 and the prefix bytes 3 to 10, each with its length byte first: 3 +
// 8 = 11, the size in Dsp500.
void TDsp500Prm::ShowBlock(const TScaleParamBlock &block)
{
    Label->setText(block.StringAt(0, 2));
    Prefix->setText(block.StringAt(3, 7));
}

void TDsp500Prm::FillBlock(TScaleParamBlock &block)
{
    // Blanks go before the text is cut to length, so "2 9" is stored whole as "29". The edit keeps
    // its blanks, as text() returns a copy.
    block.SetStringAt(0, 2, Label->text().remove(u' '));
    block.SetStringAt(3, 7, Prefix->text().remove(u' '));
}

// ---------------------------------------------------------------- model 10

TEpelsaForm::TEpelsaForm(TDataSet *row, QWidget *parent) : T_ScaleParamForm(row, false, parent)
{
    setObjectName(u"EpelsaForm"_s);
    setWindowTitle(u"Epelsa"_s);
    ScaleNumber = new QComboBox(this);
    ScaleNumber->setObjectName(u"ScaleNumber"_s);
    for (int number = 1; number <= 20; ++number)
        ScaleNumber->addItem(QString::number(number).rightJustified(2, u'0'));
    // A combo box selects its first item as soon as one is added; -1 undoes that, so no machine
    // number appears chosen until one is read or set.
    ScaleNumber->setCurrentIndex(-1);
    Fields->addRow(tr("Αριθμός μηχανής"), ScaleNumber);
    Program = AddPathRow(tr("Εκτελέσιμο"), u"All Files (*)"_s, false);
    Program->setObjectName(u"Program"_s);
}

void TEpelsaForm::ApplyDefaults()
{
    ScaleNumber->setCurrentIndex(0);
    Program->setText(ScalesPath(u"Program Files/Hydra/hydra.exe"_s));
}

// The machine number is kept as text after the path, in bytes 128 to 130: "07" gives 7 and so
// index 6. Text that is no number, or a number outside 1 to 20, shows no selection.
void TEpelsaForm::ShowBlock(const TScaleParamBlock &block)
{
    Program->setText(block.StringAt(0, 127));
    bool number = false;
    const int stored = block.StringAt(128, 2).toInt(&number);
    ScaleNumber->setCurrentIndex(number && stored >= 1 && stored <= 20 ? stored - 1 : -1);
}

void TEpelsaForm::FillBlock(TScaleParamBlock &block)
{
    block.SetStringAt(0, 127, Program->text());
    // Without a selection the current text is empty, which ShowBlock reads back as no selection.
    block.SetStringAt(128, 2, ScaleNumber->currentText());
}

// ---------------------------------------------------------------- model 11

TILS1100ScaleForm::TILS1100ScaleForm(TDataSet *row, QWidget *parent) : T_ScaleParamForm(row, false, parent)
{
    setObjectName(u"ILS1100ScaleForm"_s);
    setWindowTitle(u"ILS 1100"_s);
    FileName = new QLineEdit(this);
    FileName->setObjectName(u"FileName"_s);
    // Matches the 35 characters that the block has for this name, so nothing typed here is cut
    // when stored.
    FileName->setMaxLength(35);
    Fields->addRow(tr("Όνομα αρχείου"), FileName);
    Program = AddPathRow(tr("Εκτελέσιμο"), tr("Εκτελέσιμα αρχεία (*.exe)"), false);
    Program->setObjectName(u"Program"_s);
}

void TILS1100ScaleForm::ApplyDefaults()
{
    Program->setText(ScalesPath(u"RLS1000_EL/RLS1000.exe"_s));
    FileName->setText(u"plu00.txp"_s);
}

// The file name takes bytes 0 to 35 and the program bytes 36 to 163, which fills the 164 bytes of
// Ils. A blank program is shown as the bare standard name, without the folder that ApplyDefaults
// puts before it.
void TILS1100ScaleForm::ShowBlock(const TScaleParamBlock &block)
{
    FileName->setText(block.StringAt(0, 35));
    const QString program = block.StringAt(36, 127);
    Program->setText(program.trimmed().isEmpty() ? u"RLS1000.exe"_s : program);
}

void TILS1100ScaleForm::FillBlock(TScaleParamBlock &block)
{
    block.SetStringAt(0, 35, FileName->text());
    block.SetStringAt(36, 127, Program->text());
}

// ---------------------------------------------------------------- model 12

TIshidaScaleForm::TIshidaScaleForm(TDataSet *row, QWidget *parent) : T_ScaleParamForm(row, false, parent)
{
    setObjectName(u"IshidaScaleForm"_s);
    setWindowTitle(u"IshidaScaleForm"_s);
    // The chosen file is emptied and rewritten at every update: any file may be chosen.
    FileName = AddPathRow(tr("Όνομα αρχείου"), tr("Όλα τα αρχεία (*)"), false);
    FileName->setObjectName(u"FileName"_s);
}

void TIshidaScaleForm::ApplyDefaults()
{
    FileName->setText(ScalesPath(u"Kestrano/IshidaPlu.txt"_s));
}

void TIshidaScaleForm::ShowBlock(const TScaleParamBlock &block)
{
    FileName->setText(block.StringAt(0, 127));
}

// The path is the whole block: a length byte and 127 characters make the 128 bytes of Ishida.
void TIshidaScaleForm::FillBlock(TScaleParamBlock &block)
{
    block.SetStringAt(0, 127, FileName->text());
}

// ---------------------------------------------------------------- factory

std::unique_ptr<T_ModalForm> CreateScaleParamForm(int model, TDataSet *row, QWidget *parent)
{
    switch (model) {
    case 1:
    case 4:
        return std::make_unique<TProLineScaleForm>(row, parent);
    case 2:
        return std::make_unique<TBizerbaScaleForm>(row, parent);
    case 3:
        return std::make_unique<TDiBalScaleForm>(row, parent);
    case 5:
        return std::make_unique<TDigiSMScaleForm>(row, parent);
    case 6:
        return std::make_unique<TDigiRM40Form>(row, parent);
    case 7:
    case 9:
        return std::make_unique<TScaleParamForm>(row, parent);
    case 8:
        return std::make_unique<TDsp500Prm>(row, parent);
    case 10:
        return std::make_unique<TEpelsaForm>(row, parent);
    case 11:
        return std::make_unique<TILS1100ScaleForm>(row, parent);
    case 12:
        return std::make_unique<TIshidaScaleForm>(row, parent);
    default:
        return nullptr;
    }
}

void SetScaleModelText(T_ModalForm &dialog, const QString &text)
{
    // Does nothing for a dialog of another class or a form without the model text, so it can be
    // called for each model's form alike.
    if (auto *form = qobject_cast<T_ScaleParamForm *>(&dialog); form && form->ModelText)
        form->ModelText->setText(text);
}
