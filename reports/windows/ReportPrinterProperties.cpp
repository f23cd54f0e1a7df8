/*
 * Builds the dialog that edits the file-output settings of one report record, for print modes 2 to
 * 7, and writes them straight into the dataset handed to it. Edits and check boxes are bound to
 * fields through one data source, while the combo boxes are unbound: showEvent and LoadFtpList
 * read their state from the record, and their handlers write it back through SetValue. The print
 * mode is fixed at construction and decides the caption, icon, extension and visible rows. Changes
 * to path or name also refresh a preview of the resulting file name. Nothing here posts or cancels
 * the record, so that stays with the caller.
 */
#include "ReportPrinterProperties.h"

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbcheckbox.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Modes outside 2 to 7 get an empty caption; the same numbers drive IconName, Extension and the
// row visibility in the constructor, so a new mode has to be added in each of them.
QString PageCaptionText(int printMode)
{
    switch (printMode) {
    case 2:
        return TReportPrinterProperties::tr("Παράμετροι Αρχείου Excel");
    case 3:
        return TReportPrinterProperties::tr("Παράμετροι Αρχείου Text");
    case 4:
        return TReportPrinterProperties::tr("Παράμετροι Αρχείου PRN");
    case 5:
        return TReportPrinterProperties::tr("Παράμετροι Αρχείου CSV");
    case 6:
        return TReportPrinterProperties::tr("Παράμετροι Αρχείου HTML");
    case 7:
        return TReportPrinterProperties::tr("Παράμετροι Αρχείου XML");
    default:
        return {};
    }
}

// Modes without an icon of their own, such as 3, 4 and 5, share the generic text icon.
QString IconName(int printMode)
{
    switch (printMode) {
    case 2:
        return QStringLiteral("x-office-spreadsheet");
    case 6:
        return QStringLiteral("text-html");
    case 7:
        return QStringLiteral("text-xml");
    default:
        return QStringLiteral("text-x-generic");
    }
}

TDBEdit *NewEdit(QWidget *parent, TDataSource *source, const QString &field)
{
    auto *edit = new TDBEdit(parent, source, field, field);
    edit->setMinimumWidth(220);
    return edit;
}

// The field name doubles as the object name, so the box can be found by the column it edits.
TDBCheckBox *NewCheck(QWidget *parent, TDataSource *source, const QString &field, const QString &caption)
{
    auto *box = new TDBCheckBox(parent);
    box->setObjectName(field);
    box->setText(caption);
    box->SetDataSource(source);
    box->SetDataField(field);
    return box;
}

} // namespace

// The dialog keeps a reference to the report dataset, not a copy, so the dataset must outlive it.
// Every control is created before LoadFtpList runs at the end, because that call already changes
// the visibility of FolderButton and AutoOpenBox.
TReportPrinterProperties::TReportPrinterProperties(int printMode, TDataSet &report, QWidget *parent)
    : QDialog(parent)
    , m_printMode(printMode)
    , m_report(report)
    , m_source(new TDataSource(this))
{
    setObjectName(QStringLiteral("ReportPrinterProperties"));
    setWindowTitle(tr("Ιδιότητες Εκτύπωσης"));
    m_source->SetDataSet(&report);
    // Lets typing in a bound control put the record into edit state by itself; the unbound combo
    // boxes get the same effect from SetValue.
    m_source->SetAutoEdit(true);

    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *pageLayout = new QVBoxLayout(page);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(page);
    icon->setPixmap(QIcon::fromTheme(IconName(printMode)).pixmap(32, 32));
    header->addWidget(icon);
    PageCaption = new QLabel(PageCaptionText(printMode), page);
    QFont bold = PageCaption->font();
    bold.setBold(true);
    PageCaption->setFont(bold);
    header->addWidget(PageCaption, 1);
    pageLayout->addLayout(header);

    auto *form = new QFormLayout;
    pageLayout->addLayout(form);

    FtpCombo = new QComboBox(page);
    FtpCombo->setObjectName(QStringLiteral("FtpCombo"));
    form->addRow(tr("FTP"), FtpCombo);

    auto *pathRow = new QHBoxLayout;
    PathEdit = NewEdit(page, m_source, QStringLiteral("RP_PATH"));
    pathRow->addWidget(PathEdit, 1);
    FolderButton = new QToolButton(page);
    FolderButton->setObjectName(QStringLiteral("FolderButton"));
    FolderButton->setText(QStringLiteral("..."));
    pathRow->addWidget(FolderButton);
    form->addRow(tr("Διαδρομή"), pathRow);

    auto *nameRow = new QHBoxLayout;
    FileNameEdit = NewEdit(page, m_source, QStringLiteral("RP_FILENAME"));
    nameRow->addWidget(FileNameEdit, 1);
    PlaceholderCombo = new QComboBox(page);
    PlaceholderCombo->setObjectName(QStringLiteral("PlaceholderCombo"));
    // The order must match the placeholder table in PlaceholderComboChange, which is indexed by
    // the position chosen here.
    PlaceholderCombo->addItems({tr("<Ημερομηνία>"), tr("<Ώρα>"), tr("<Αρ. Καταστήματος>"), tr("<Κατάστημα>"),
                                tr("<Serial Number>"), tr("<Α.Φ.Μ.>")});
    // A combo box selects its first entry when filled; -1 leaves it blank, since no placeholder
    // has been picked yet.
    PlaceholderCombo->setCurrentIndex(-1);
    nameRow->addWidget(PlaceholderCombo);
    form->addRow(tr("Όνομα αρχείου"), nameRow);
    PreviewLabel = new QLabel(page);
    PreviewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    form->addRow(QString(), PreviewLabel);

    CodePageCombo = new QComboBox(page);
    CodePageCombo->setObjectName(QStringLiteral("CodePageCombo"));
    // RP_CODEPAGE stores the position in this list, not the number shown: 0 means 928 and 3 means
    // 851. Reordering the entries would change the meaning of saved reports.
    CodePageCombo->addItems({QStringLiteral("928"), QStringLiteral("437"), QStringLiteral("869"), QStringLiteral("851")});
    form->addRow(tr("Κωδικοσελίδα"), CodePageCombo);

    m_separatorRow = new QWidget(page);
    auto *separatorLayout = new QHBoxLayout(m_separatorRow);
    separatorLayout->setContentsMargins(0, 0, 0, 0);
    SepCombo = new QComboBox(m_separatorRow);
    SepCombo->setObjectName(QStringLiteral("SepCombo"));
    // RP_SEPID stores the position in this list. Positions 5 and 6 are special: 5 shows the
    // free-text edit and 6 the list of control characters, as tested in ShowSeparatorControls,
    // SepComboChange and showEvent.
    SepCombo->addItems({QStringLiteral("-"), tr("Χαρ. (Space)"), tr("Χαρ. (Tab)"), tr("Χαρ. (;)"), tr("Χαρ. (,)"),
                        tr("Άλλο"), tr("Ειδικοί Χαρ.")});
    separatorLayout->addWidget(SepCombo);
    SeparatorEdit = NewEdit(m_separatorRow, m_source, QStringLiteral("RP_SEPARATOR"));
    // Replaces the 220 pixel minimum set by NewEdit, as a separator needs little room.
    SeparatorEdit->setMinimumWidth(60);
    separatorLayout->addWidget(SeparatorEdit);
    SpecialCombo = new QComboBox(m_separatorRow);
    SpecialCombo->setObjectName(QStringLiteral("SpecialCombo"));
    SpecialCombo->addItems(ControlCharacterNames());
    separatorLayout->addWidget(SpecialCombo);
    separatorLayout->addStretch();
    m_separatorLabel = new QLabel(tr("Διαχ. στηλών"), page);
    form->addRow(m_separatorLabel, m_separatorRow);

    NullStringEdit = NewEdit(page, m_source, QStringLiteral("RP_NULLSTRING"));
    form->addRow(tr("Τιμή Null, String"), NullStringEdit);
    NullNumberEdit = NewEdit(page, m_source, QStringLiteral("RP_NULLNUMBER"));
    form->addRow(tr("Τιμή Null, Αριθμοί"), NullNumberEdit);

    m_xmlRow = new QWidget(page);
    auto *xmlLayout = new QFormLayout(m_xmlRow);
    xmlLayout->setContentsMargins(0, 0, 0, 0);
    RootNameEdit = NewEdit(m_xmlRow, m_source, QStringLiteral("RP_XMLROOTNAME"));
    xmlLayout->addRow(tr("Root Name"), RootNameEdit);
    ChildNameEdit = NewEdit(m_xmlRow, m_source, QStringLiteral("RP_XMLCHILDNAME"));
    xmlLayout->addRow(tr("Record Name"), ChildNameEdit);
    m_xmlLabel = new QLabel(page);
    form->addRow(m_xmlLabel, m_xmlRow);

    AutoOpenBox = NewCheck(page, m_source, QStringLiteral("RP_AUTOOPEN"), tr("Άνοιγμα αρχείου"));
    ShowHeaderBox = NewCheck(page, m_source, QStringLiteral("RP_SHOWHEADER"), tr("Εμφάνιση τίτλων"));
    form->addRow(QString(), AutoOpenBox);
    form->addRow(QString(), ShowHeaderBox);

    auto *mail = new QGroupBox(tr("Email"), page);
    auto *mailForm = new QFormLayout(mail);
    EnableEmailBox = NewCheck(mail, m_source, QStringLiteral("RP_ENABLEEMAIL"), tr("Αποστολή Email"));
    EmailPreviewBox = NewCheck(mail, m_source, QStringLiteral("RP_EMAILPREVIEW"), tr("Προεπισκόπηση"));
    mailForm->addRow(EnableEmailBox, EmailPreviewBox);
    EmailSubjectEdit = NewEdit(mail, m_source, QStringLiteral("RP_EMAILSUBJECT"));
    mailForm->addRow(tr("Θέμα Email"), EmailSubjectEdit);
    EmailReceiverEdit = NewEdit(mail, m_source, QStringLiteral("RP_EMAILRECEIVER"));
    mailForm->addRow(tr("Παραλήπτης Email"), EmailReceiverEdit);
    pageLayout->addWidget(mail);
    pageLayout->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    outer->addWidget(buttons);
    // The Close button has the reject role, so it raises rejected; routing that to accept makes
    // the dialog end with the Accepted result.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex. Filling
    // the combo boxes from the record in showEvent and LoadFtpList therefore never writes back or
    // puts the record into edit state.
    connect(SepCombo, &QComboBox::activated, this, &TReportPrinterProperties::SepComboChange);
    connect(SpecialCombo, &QComboBox::activated, this, &TReportPrinterProperties::SpecialComboChange);
    connect(CodePageCombo, &QComboBox::activated, this, &TReportPrinterProperties::CodePageComboChange);
    connect(PlaceholderCombo, &QComboBox::activated, this, &TReportPrinterProperties::PlaceholderComboChange);
    connect(FtpCombo, &QComboBox::activated, this, &TReportPrinterProperties::FtpComboChange);
    connect(FolderButton, &QToolButton::clicked, this, &TReportPrinterProperties::FolderButtonClick);
    // A notification without a field is not tied to one column, so it refreshes the preview as
    // well; changes to other fields leave it alone.
    m_source->OnDataChange = [this](TField *field) {
        if (!field || field->FieldName() == u"RP_PATH" || field->FieldName() == u"RP_FILENAME")
            RefreshPreview();
    };

    // The label and the field widget are hidden separately, because hiding the widget of a form
    // row does not hide its label. Within the row, ShowSeparatorControls decides which editor is
    // seen.
    const bool separators = printMode == 3 || printMode == 4;
    m_separatorLabel->setVisible(separators);
    m_separatorRow->setVisible(separators);
    m_xmlLabel->setVisible(printMode == 7);
    m_xmlRow->setVisible(printMode == 7);
    LoadFtpList();
    resize(560, 620);
}

// The position of each name is its ASCII code, from NUL at 0 to US at 31; TAB is at 9 and ESC at
// 27. The separator handlers store that position as the character code, so the order and the
// number of entries must stay as they are.
const QStringList &TReportPrinterProperties::ControlCharacterNames()
{
    static const QStringList names{
        QStringLiteral("NUL"), QStringLiteral("SOH"), QStringLiteral("STX"), QStringLiteral("ETX"),
        QStringLiteral("EOT"), QStringLiteral("ENQ"), QStringLiteral("ACK"), QStringLiteral("BEL"),
        QStringLiteral("BS"),  QStringLiteral("TAB"), QStringLiteral("LF"),  QStringLiteral("VT"),
        QStringLiteral("FF"),  QStringLiteral("CR"),  QStringLiteral("SO"),  QStringLiteral("SI"),
        QStringLiteral("DLE"), QStringLiteral("DC1"), QStringLiteral("DC2"), QStringLiteral("DC3"),
        QStringLiteral("DC4"), QStringLiteral("NAK"), QStringLiteral("SYN"), QStringLiteral("ETB"),
        QStringLiteral("CAN"), QStringLiteral("EM"),  QStringLiteral("SUB"), QStringLiteral("ESC"),
        QStringLiteral("FS"),  QStringLiteral("GS"),  QStringLiteral("RS"),  QStringLiteral("US")};
    return names;
}

// Modes 3 and 4 fall to the default and add no extension, so there the name is used with whatever
// ending the user typed.
QString TReportPrinterProperties::Extension(int printMode)
{
    switch (printMode) {
    case 2:
        return QStringLiteral(".xls");
    case 5:
        return QStringLiteral(".csv");
    case 6:
        return QStringLiteral(".html");
    case 7:
        return QStringLiteral(".xml");
    default:
        return {};
    }
}

// Placeholders are replaced first, so the inserted text also passes through PlainFileName; the
// extension is added last and does not. The time is a parameter, which makes the result repeatable
// for a given moment.
QString TReportPrinterProperties::PreviewFileName(const QString &fileName, int printMode, const QDateTime &now)
{
    return PlainFileName(ReplaceFilePlaceholders(fileName, now)) + Extension(printMode);
}

// Loads the unbound combo boxes from the current record each time the dialog is shown; the bound
// controls follow the data source.
void TReportPrinterProperties::showEvent(QShowEvent *event)
{
    SepCombo->setCurrentIndex(m_report.FieldByName(QStringLiteral("RP_SEPID")).AsInteger());
    CodePageCombo->setCurrentIndex(m_report.FieldByName(QStringLiteral("RP_CODEPAGE")).AsInteger());
    // Has to follow the setting of SepCombo, whose position it reads.
    ShowSeparatorControls();
    if (SepCombo->currentIndex() == 6) {
        bool ok = false;
        const int code = m_report.FieldByName(QStringLiteral("RP_SEPARATOR")).AsString().trimmed().toInt(&ok);
        // For separator kind 6 the field holds a character code in decimal: "9" selects TAB. Text
        // that is not a number, or a code outside 0 to 31 such as "59", leaves the list without a
        // selection.
        SpecialCombo->setCurrentIndex(ok && code >= 0 && code < 32 ? code : -1);
    }
    RefreshPreview();
    QDialog::showEvent(event);
}

// Write path of the unbound controls. A record already being inserted or edited is left in its
// state; otherwise it is put into edit state before the field is assigned.
void TReportPrinterProperties::SetValue(const QString &field, const QVariant &value)
{
    if (m_report.State() != dsInsert && m_report.State() != dsEdit)
        m_report.Edit();
    m_report.FieldByName(field).SetValue(value);
}

// Needs both the right print mode and the right separator kind, so at most one of the two editors
// is shown, and neither for the fixed separators at positions 0 to 4.
void TReportPrinterProperties::ShowSeparatorControls()
{
    const bool shown = m_printMode == 3 || m_printMode == 4;
    SeparatorEdit->setVisible(shown && SepCombo->currentIndex() == 5);
    SpecialCombo->setVisible(shown && SepCombo->currentIndex() == 6);
}

void TReportPrinterProperties::SepComboChange(int index)
{
    ShowSeparatorControls();
    SetValue(QStringLiteral("RP_SEPID"), index);
    // The control character list may already show an entry that the user will not pick again, so
    // its code is stored at once: with ESC showing, RP_SEPARATOR becomes "27". Without a selection
    // the field keeps its value until SpecialComboChange runs.
    if (index == 6 && SpecialCombo->currentIndex() >= 0)
        SetValue(QStringLiteral("RP_SEPARATOR"), QString::number(SpecialCombo->currentIndex()));
}

// Writes the kind together with the code, so that the number in RP_SEPARATOR is read back as a
// character code and not as literal text.
void TReportPrinterProperties::SpecialComboChange(int index)
{
    SetValue(QStringLiteral("RP_SEPID"), SepCombo->currentIndex());
    SetValue(QStringLiteral("RP_SEPARATOR"), QString::number(index));
}

void TReportPrinterProperties::CodePageComboChange(int index)
{
    SetValue(QStringLiteral("RP_CODEPAGE"), index);
}

// Appends the token to the end of the file name, wherever the cursor stands: "sales" with the
// first entry becomes "sales:DATE". The tokens are fixed while the captions are translated.
// Picking the same entry again appends it again.
void TReportPrinterProperties::PlaceholderComboChange(int index)
{
    static const char *const placeholders[] = {":DATE", ":TIME", ":SHOPNO", ":COMPANY", ":SN", ":AFM"};
    if (index < 0 || index >= 6)
        return;
    const QString name = m_report.FieldByName(QStringLiteral("RP_FILENAME")).AsString();
    SetValue(QStringLiteral("RP_FILENAME"), QString(name + QLatin1String(placeholders[index])));
    RefreshPreview();
}

// Entry 0 stands for no FTP target and carries a null value; the entries after it carry their
// FTP_ID. Without a data module the list holds only entry 0.
void TReportPrinterProperties::LoadFtpList()
{
    FtpCombo->clear();
    FtpCombo->addItem(QStringLiteral("-"), QVariant());
    if (DataMod) {
        fb::Transaction transaction(&DataMod->IBase);
        transaction.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        fb::Query query(&transaction, QStringLiteral("SELECT FTP_ID, FTP_DESC FROM FTP ORDER BY FTP_DESC"));
        query.execute();
        while (query.next())
            FtpCombo->addItem(query.asString(1), query.value(0));
        // The transaction only read, so there is nothing to commit; it ends after the loop because
        // the rows are fetched through it.
        transaction.rollback();
    }
    const QVariant current = m_report.FieldByName(QStringLiteral("FTP_ID")).Value();
    const int index = current.isNull() ? 0 : FtpCombo->findData(current.toInt());
    // An FTP_ID that is not in the list shows as "-", but the record keeps its value until the
    // user picks an entry.
    FtpCombo->setCurrentIndex(index < 0 ? 0 : index);
    FolderButton->setVisible(FtpCombo->currentIndex() <= 0);
    // The dialog is not on screen yet, so isVisible would be false for every child; isVisibleTo
    // tells whether the button will appear once the dialog does.
    AutoOpenBox->setVisible(FolderButton->isVisibleTo(this));
}

// Entry 0 clears FTP_ID to null. The folder button and the auto-open box are offered only without
// an FTP target; hiding the box does not change the stored RP_AUTOOPEN.
void TReportPrinterProperties::FtpComboChange(int index)
{
    SetValue(QStringLiteral("FTP_ID"), index <= 0 ? QVariant() : FtpCombo->itemData(index));
    FolderButton->setVisible(index <= 0);
    AutoOpenBox->setVisible(index <= 0);
}

void TReportPrinterProperties::FolderButtonClick()
{
    QString folder = QFileDialog::getExistingDirectory(
        this, tr("Επιλογή φακέλου για την ανταλλαγή δεδομένων ASCII"),
        m_report.FieldByName(QStringLiteral("RP_PATH")).AsString());
    // An empty result means the choice was cancelled, and the stored path stays as it was.
    if (folder.isEmpty())
        return;
    // The path is stored with a closing separator: "C:/out" becomes "C:/out/", while a root such
    // as "C:/" already has one and is left alone.
    if (!folder.endsWith(QDir::separator()) && !folder.endsWith(u'/'))
        folder += u'/';
    SetValue(QStringLiteral("RP_PATH"), folder);
    RefreshPreview();
}

// A valid PreviewTime fixes the moment used for the date and time placeholders; otherwise each
// refresh takes the current clock.
void TReportPrinterProperties::RefreshPreview()
{
    const QDateTime now = PreviewTime.isValid() ? PreviewTime : QDateTime::currentDateTime();
    PreviewLabel->setText(
        PreviewFileName(m_report.FieldByName(QStringLiteral("RP_FILENAME")).AsString(), m_printMode, now));
}
