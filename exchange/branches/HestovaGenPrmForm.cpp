/*
 * Edits two options of the head-office link and stores them together with the database work they
 * need. LoadParams fills the boxes and notes the stored local-items option, and the click handlers
 * mark the window as modified. Once the local-items box has been clicked, OK, Escape and closing
 * all go through SaveSettings, whose result decides whether the window closes. Otherwise the base
 * window's ordinary save applies, which reaches the same method through SaveParams.
 */
#include "HestovaGenPrmForm.h"

#include "LocalItems.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString InformBarcodeKey = QStringLiteral("SYNCHRO_INFORM_BARCODE");

} // namespace

THestovaGenPrmForm::THestovaGenPrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , LocalBox(new QCheckBox(tr("Ενεργοποίηση Τοπικών Ειδών"), PanData))
    , BarcodeBox(new QCheckBox(tr("Ενεργοποίηση αποστολής ανά Barcode"), PanData))
    , LblInfo(new QLabel(PanData))
{
    setObjectName(QStringLiteral("HestovaGenPrmForm"));
    setWindowTitle(tr("Γενικές Παράμετροι"));
    LocalBox->setObjectName(QStringLiteral("LocalBox"));
    BarcodeBox->setObjectName(QStringLiteral("BarcodeBox"));
    LblInfo->setWordWrap(true);
    LblInfo->setText(tr("Με την επιλογή ενεργή, η κεντρική διάκριση ξεχωρίζει τα δικά της είδη από τα είδη των "
                        "καταστημάτων χαρακτηρίζοντας τα δικά της ως τοπικά: εισάγει τα είδη όλων των καταστημάτων, "
                        "αλλά εξάγει μόνο τα δικά της τοπικά. Μετά την ενεργοποίηση πρέπει να εκτελεστεί ενημέρωση "
                        "υποκαταστημάτων μόνο με τιμές ειδών, ώστε τα καταστήματα να μάθουν ποια είδη είναι της "
                        "κεντρικής. Με την επιλογή ανενεργή δεν υπάρχει τέτοιος διαχωρισμός."));
    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(LocalBox);
    layout->addWidget(BarcodeBox);
    layout->addWidget(LblInfo);
    layout->addStretch(1);
    connect(LocalBox, &QCheckBox::clicked, this, &THestovaGenPrmForm::LocalBoxClick);
    connect(BarcodeBox, &QCheckBox::clicked, this, &THestovaGenPrmForm::BarcodeBoxClick);
    // Drops the base class's connections from this button to this window; otherwise one click
    // would run both handlers. OkClick calls ParamOKClick itself in the ordinary case.
    disconnect(BtnOK, &QPushButton::clicked, this, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, &THestovaGenPrmForm::OkClick);
    resize(520, 300);
}

THestovaGenPrmForm::~THestovaGenPrmForm() = default;

void THestovaGenPrmForm::LoadParams()
{
    // The starting value against which SaveSettings tells a real change from a box that was
    // clicked and clicked back.
    m_localLoaded = AppSettings().SynchroLocalItems;
    m_localClicked = false;
    LocalBox->setChecked(m_localLoaded);
    BarcodeBox->setChecked(GetAppInfoValue(InformBarcodeKey, QStringLiteral("F")) == u"T");
}

void THestovaGenPrmForm::SaveParams()
{
    SaveSettings();
}

void THestovaGenPrmForm::BarcodeBoxClick()
{
    // Unticking in code does not emit clicked, so the question is not asked a second time.
    if (BarcodeBox->isChecked()
        && AskQuestion(tr("Προσοχή! Θα εκτελεστεί εργασία ενημέρωσης των Barcode.\r\nΚανένα Barcode δεν θα "
                          "αποσταλεί μετά την εργασία."),
                       QString(), mrNo)
               != mrYes)
        BarcodeBox->setChecked(false);
    SetModified(true);
}

void THestovaGenPrmForm::LocalBoxClick()
{
    m_localClicked = true;
    SetModified(true);
}

void THestovaGenPrmForm::OkClick()
{
    if (!m_localClicked) {
        ParamOKClick();
        return;
    }
    if (SaveSettings()) {
        SetModified(false);
        // SaveSettings has already cleared the click mark, so closeEvent does not save or ask
        // again.
        close();
    }
}

void THestovaGenPrmForm::closeEvent(QCloseEvent *event)
{
    if (m_localClicked) {
        if (!SaveSettings()) {
            // The refused save has cleared the click mark and restored the box, so the next
            // attempt to close takes the ordinary path.
            event->ignore();
            return;
        }
        SetModified(false);
    }
    T_ParamForm::closeEvent(event);
}

bool THestovaGenPrmForm::FormKeyDown(QKeyEvent *event)
{
    if (m_localClicked && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        OkClick();
        return true;
    }
    return T_ParamForm::FormKeyDown(event);
}

bool THestovaGenPrmForm::SaveSettings()
{
    const bool local = LocalBox->isChecked();
    bool confirmed = false;
    if (!m_localClicked) {
        LoadAppSettings();
    } else if (local != m_localLoaded) {
        const QString question = local ? tr("Να καταχωρηθούν οι μεταβολές;\r\nΠροσοχή! Θα εκτελεστεί εργασία "
                                            "ενημέρωσης για τον χαρακτηρισμό των ειδών ως τοπικά")
                                       : tr("Να καταχωρηθούν οι μεταβολές;\r\nΠροσοχή! Τα είδη δεν θα "
                                            "χαρακτηριζονται ως τοπικά");
        // Both questions need a Yes, and a refusal of the first skips the second.
        if (AskQuestion(question, QString(), mrCancel) == mrYes
            && AskQuestion(tr("Επιβεβαίωση ενέργειας;"), QString(), mrCancel) == mrYes) {
            const TCursorGuard hourglass;
            // The marking and the stored option commit together; an error keeps neither.
            confirmed = StoreSynchroLocalItems(DataMod->IBTransaction, local);
        }
    }
    // The barcode option is stored even when the local-items change was refused.
    const bool barcode = BarcodeBox->isChecked();
    SetAppInfoValue(InformBarcodeKey, barcode ? QStringLiteral("T") : QStringLiteral("F"));
    if (barcode)
        ResetBarcodeInform(DataMod->IBTransaction);
    // Reads the settings again after the writes, because LoadParams takes the local-items option
    // from them.
    LoadAppSettings();
    if (m_localClicked && !confirmed) {
        // Refused or failed: the box shows the option as it is stored.
        LocalBox->setChecked(m_localLoaded);
    } else if (confirmed) {
        m_localLoaded = local;
    }
    m_localClicked = false;
    // False also when only the barcode option was stored, so OkClick and closeEvent rely on the
    // result only after a click on the local-items box.
    return confirmed;
}
