/*
 * Settings windows for the supplier downloads. The shared base keeps the settings in the single
 * edit row of PrmFDS, to which the editors are bound; LoadParams fills that row from the stored
 * application settings and SaveParams writes it back, under keys that carry the prefix given to
 * the constructor. The start-up check box stays outside the row and is loaded, saved and marked as
 * modified by hand. The price-list window adds its own list, row and keys to those of the base.
 */
#include "PriceListParamForm.h"

#include <framework/recordforms/FormLists.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/numbers/NumberText.h>

#include <QCheckBox>
#include <QFormLayout>

namespace PriceListParamFormParts {

// The new source belongs to owner, so callers need not keep or delete it.
TDataSource *ListSource(TDataSet *list, QObject *owner)
{
    auto *source = new TDataSource(owner);
    source->SetDataSet(list);
    return source;
}

} // namespace PriceListParamFormParts

TSupplierDownloadParamForm::TSupplierDownloadParamForm(const QString &prefix, QWidget *parent)
    : T_ParamForm(parent)
    , RunOnStartupCBox(new QCheckBox(tr("Φόρτωση κατά την εκκίνηση"), PanData))
    , Rows(new QFormLayout(PanData))
    , m_prefix(prefix)
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    using PriceListParamFormParts::ListSource;
    // The query supplies typed constants, not stored settings; the real values arrive in
    // LoadParams. The fields added below repeat the type and length of each CAST, so a column
    // changed here has to change there too.
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT D, CAST(0 AS INTEGER) AS FTPID, CAST('' AS VARCHAR(64)) AS FILENAME, CAST('' AS VARCHAR(64)) AS FOLDER, "
        "CAST(0 AS INTEGER) AS SEPARATOR, CAST('' AS VARCHAR(1)) AS SEPCHAR, CAST(0 AS INTEGER) AS CODEPAGE, "
        "CAST(0 AS INTEGER) AS PLID, CAST('' AS VARCHAR(15)) AS ACCCODE FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("FTPID"), ftInteger);
    PrmFDS->AddField(QStringLiteral("FILENAME"), ftString, 64);
    PrmFDS->AddField(QStringLiteral("FOLDER"), ftString, 64);
    PrmFDS->AddField(QStringLiteral("SEPARATOR"), ftInteger);
    PrmFDS->AddField(QStringLiteral("SEPCHAR"), ftString, 1);
    PrmFDS->AddField(QStringLiteral("CODEPAGE"), ftInteger);
    PrmFDS->AddField(QStringLiteral("PLID"), ftInteger);
    PrmFDS->AddField(QStringLiteral("ACCCODE"), ftString, 15);

    TDataSet *ftpRows = Lists().Query(QStringLiteral("FtpFDS"),
                                      QStringLiteral("SELECT FTP_ID, FTP_DESC FROM FTP ORDER BY FTP_DESC"));
    // The number before "=" is the key that goes into SEPARATOR and from there into the stored
    // settings, so renumbering would change the meaning of settings already saved. Key 4 is the
    // one ImpSeparatorClick tests for.
    TDataSet *separators = Lists().Fixed(QStringLiteral("SeparatorLDS"),
        {QStringLiteral("0=") + tr("Χαρακτήρας (Space)"), QStringLiteral("1=") + tr("Χαρακτήρας (Tab)"),
         QStringLiteral("2=") + tr("Χαρακτήρας (;)"), QStringLiteral("3=") + tr("Χαρακτήρας (,)"),
         QStringLiteral("4=") + tr("Άλλο")});
    // What is stored is the key, not the page number: choosing 869 saves 2.
    TDataSet *codePages = Lists().Fixed(QStringLiteral("CodePageLDS"),
        {QStringLiteral("0=928"), QStringLiteral("1=437"), QStringLiteral("2=869"), QStringLiteral("3=851")});
    FtpCBox = BoundPick(MasterSource(), QStringLiteral("FTPID"), ListSource(ftpRows, this), QStringLiteral("FTP_ID"),
                        QStringLiteral("FTP_DESC"), PanData);
    ImpSeparator = BoundPick(MasterSource(), QStringLiteral("SEPARATOR"), ListSource(separators, this),
                             QStringLiteral("Key"), QStringLiteral("Value"), PanData);
    ImpSeparator->setObjectName(QStringLiteral("ImpSeparator"));
    SeparatorChar = BoundEdit(MasterSource(), QStringLiteral("SEPCHAR"), PanData);
    SeparatorChar->setMaxLength(1);
    SeparatorChar->setMaximumWidth(40);
    CodePageCBox = BoundPick(MasterSource(), QStringLiteral("CODEPAGE"), ListSource(codePages, this),
                             QStringLiteral("Key"), QStringLiteral("Value"), PanData);
    RunOnStartupCBox->setObjectName(QStringLiteral("RunOnStartupCBox"));
    auto *fileName = BoundEdit(MasterSource(), QStringLiteral("FILENAME"), PanData);
    fileName->setMinimumWidth(260);
    Rows->addRow(tr("Επιλογή FTP"), FtpCBox);
    Rows->addRow(tr("Όνομα Αρχείου"), fileName);
    Rows->addRow(tr("Φάκελος"), BoundEdit(MasterSource(), QStringLiteral("FOLDER"), PanData));
    Rows->addRow(tr("Διαχωρ. στηλών"), ImpSeparator);
    Rows->addRow(QString(), SeparatorChar);
    Rows->addRow(tr("Κωδικοσελίδα"), CodePageCBox);
    // currentIndexChanged also fires when code moves the selection, which is harmless here since
    // the handler only shows or hides a box. The check box below uses clicked, which setChecked
    // does not emit, so loading does not look like an edit.
    connect(ImpSeparator, &QComboBox::currentIndexChanged, this, [this] { ImpSeparatorClick(); });
    connect(RunOnStartupCBox, &QCheckBox::clicked, this, &TSupplierDownloadParamForm::RunOnStartupCBoxClick);
}

// Defined here, where FormLists.h is included, because destroying the unique_ptr needs the
// complete TFormLists.
TSupplierDownloadParamForm::~TSupplierDownloadParamForm() = default;

void TSupplierDownloadParamForm::FormCreate()
{
    // Opens the lists registered so far, including the one a derived constructor adds, so
    // registration belongs in constructors.
    Lists().OpenAll();
    T_ParamForm::FormCreate();
    // Added here rather than in the constructor so that the check box comes below the rows that
    // derived constructors append.
    Rows->addRow(QString(), RunOnStartupCBox);
    SetClientSize(QSize(480, 330));
}

void TSupplierDownloadParamForm::ImpSeparatorClick()
{
    // Shows the free character box only for separator 4. The choice is read from the row, not from
    // the combo box, so the row must already hold it; while the row is closed the box stays
    // hidden.
    SeparatorChar->setVisible(PrmFDS->Active() && PrmFDS->FieldByName(QStringLiteral("SEPARATOR")).AsInteger() == 4);
}

void TSupplierDownloadParamForm::RunOnStartupCBoxClick()
{
    // The check box is not bound to PrmFDS, so a click has to mark the window as modified itself.
    if (!Loading())
        SetModified(true);
}

// Missing settings fall back to 0, empty text or an unticked box. Each key read here has its
// counterpart in SaveParams, and the two have to be changed together.
void TSupplierDownloadParamForm::LoadParams()
{
    PrmFDS->FieldByName(QStringLiteral("FTPID")).SetAsInteger(GetAppInfoInt(Key("FTP"), 0));
    PrmFDS->FieldByName(QStringLiteral("FILENAME")).SetAsString(GetAppInfoValue(Key("FILE"), QString()));
    PrmFDS->FieldByName(QStringLiteral("FOLDER")).SetAsString(GetAppInfoValue(Key("FOLDER"), QString()));
    PrmFDS->FieldByName(QStringLiteral("SEPARATOR")).SetAsInteger(GetAppInfoInt(Key("SEPARATOR"), 0));
    PrmFDS->FieldByName(QStringLiteral("SEPCHAR")).SetAsString(GetAppInfoValue(Key("SEPARATORCHAR"), QString()));
    PrmFDS->FieldByName(QStringLiteral("CODEPAGE")).SetAsInteger(GetAppInfoInt(Key("CODEPAGE"), 0));
    RunOnStartupCBox->setChecked(GetAppInfoValue(Key("RUNONSTARTUP"), QStringLiteral("F")) == u"T");
    // Called directly because the combo box sends no signal when the loaded separator equals the
    // one already selected, and the character box would then keep its old visibility.
    ImpSeparatorClick();
}

void TSupplierDownloadParamForm::SaveParams()
{
    SetAppInfoInt(Key("FTP"), PrmFDS->FieldByName(QStringLiteral("FTPID")).AsInteger());
    SetAppInfoValue(Key("FILE"), PrmFDS->FieldByName(QStringLiteral("FILENAME")).AsString());
    SetAppInfoValue(Key("FOLDER"), PrmFDS->FieldByName(QStringLiteral("FOLDER")).AsString());
    SetAppInfoInt(Key("SEPARATOR"), PrmFDS->FieldByName(QStringLiteral("SEPARATOR")).AsInteger());
    SetAppInfoValue(Key("SEPARATORCHAR"), PrmFDS->FieldByName(QStringLiteral("SEPCHAR")).AsString());
    SetAppInfoInt(Key("CODEPAGE"), PrmFDS->FieldByName(QStringLiteral("CODEPAGE")).AsInteger());
    // LoadParams ticks the box for exactly "T"; any other stored text reads as off.
    SetAppInfoValue(Key("RUNONSTARTUP"), QString(FlagChar(RunOnStartupCBox->isChecked(), u'T')));
}

// The "SUPP_" prefix makes the base work on settings such as SUPP_FTP and SUPP_FILE. The price
// lists are registered with Lists() here, in time for FormCreate to open them, and their row lands
// between the code page and the start-up check box.
TPriceListParamForm::TPriceListParamForm(QWidget *parent)
    : TSupplierDownloadParamForm(QStringLiteral("SUPP_"), parent)
{
    setObjectName(QStringLiteral("PriceListParamForm"));
    setWindowTitle(tr("Παράμετροι τιμοκαταλόγου"));
    TDataSet *lists = Lists().Query(QStringLiteral("PriceListFDS"),
                                    QStringLiteral("SELECT PL_ID, PL_NAME FROM PRICELIST ORDER BY PL_NAME"));
    PriceListCBox = BoundPick(MasterSource(), QStringLiteral("PLID"), PriceListParamFormParts::ListSource(lists, this),
                              QStringLiteral("PL_ID"), QStringLiteral("PL_NAME"), PanData);
    Rows->addRow(tr("Τιμ/γος προμηθευτή"), PriceListCBox);
}

void TPriceListParamForm::LoadParams()
{
    TSupplierDownloadParamForm::LoadParams();
    // The base does not handle PLID, so it is loaded here under its full key; 0 stands for no
    // stored choice.
    PrmFDS->FieldByName(QStringLiteral("PLID")).SetAsInteger(GetAppInfoInt(QStringLiteral("SUPP_PRICELISTID"), 0));
}

void TPriceListParamForm::SaveParams()
{
    TSupplierDownloadParamForm::SaveParams();
    SetAppInfoInt(QStringLiteral("SUPP_PRICELISTID"), PrmFDS->FieldByName(QStringLiteral("PLID")).AsInteger());
    // Keeps the name shown at the moment of saving beside the id. A price list renamed later keeps
    // its old name here until these settings are saved again, so the id is the one to look up by.
    SetAppInfoValue(QStringLiteral("SUPP_PRICELIST"), PriceListCBox->currentText());
}
