/*
 * Edits the loyalty card settings, which are kept as application info values, and creates a run of
 * numbered cards in one transaction. The settings window loads four keys into plain controls and
 * writes them back on save. The creation window reads three of those keys: the prefix fills its
 * code boxes, the EAN-13 flag goes to ReadCardRange, and the active flag decides whether a notice
 * is shown. Its OK button then asks for confirmation, runs CreateLoyaltyCards and commits, in that
 * order, and the codes that failed wait in m_errors for the error list.
 */
#include "LoyaltyForms.h"

#include <framework/recordforms/ImportFiles.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString KeyActive = QStringLiteral("LOYALTYCARDS");
const QString KeyEan = QStringLiteral("LOYALTYCARDS_EAN13");
const QString KeyPrefix = QStringLiteral("LOYALTYCARDS_PREFIX");
const QString KeyTimeRange = QStringLiteral("LOYALTYCARDS_TIMERANGE");

} // namespace

TLoyalPrmForm::TLoyalPrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , ChkActive(new QCheckBox(tr("Ενεργοποίηση"), PanData))
    , ChkEan13(new QCheckBox(tr("Check Digit (EAN13)"), PanData))
    , LblPrefix(new QLabel(tr("Πρόθεμα (prefix)"), PanData))
    , EdPrefix(new QLineEdit(PanData))
    , CbTimeRange(new QComboBox(PanData))
{
    setObjectName(QStringLiteral("LoyalPrmForm"));
    setWindowTitle(tr("Loyalty Cards - Παράμετροι"));
    // A constant one-column row, not the settings themselves: those go through the application
    // info values in LoadParams and SaveParams. The dataset gives Changed a record to put into
    // edit state.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(0 AS INTEGER) AS LOYALTY FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("LOYALTY"), ftInteger);
    ChkActive->setObjectName(QStringLiteral("ChkActive"));
    ChkEan13->setObjectName(QStringLiteral("ChkEan13"));
    EdPrefix->setObjectName(QStringLiteral("EdPrefix"));
    EdPrefix->setMaxLength(15);
    CbTimeRange->setObjectName(QStringLiteral("CbTimeRange"));
    // The position in this list is what SaveParams stores, so the order must not change and new
    // periods belong at the end. "1 ώρα", for example, is stored as 6 and "1 μέρα" as 12.
    CbTimeRange->addItems({QStringLiteral("-"), tr("10 λεπτά"), tr("20 λεπτά"), tr("30 λεπτά"), tr("40 λεπτά"),
                           tr("50 λεπτά"), tr("1 ώρα"), tr("2 ώρες"), tr("3 ώρες"), tr("4 ώρες"), tr("5 ώρες"),
                           tr("12 ώρες"), tr("1 μέρα")});
    auto *form = new QFormLayout;
    form->addRow(QString(), ChkActive);
    form->addRow(QString(), ChkEan13);
    form->addRow(LblPrefix, EdPrefix);
    form->addRow(tr("Ορισμός Επισκεψιμότητας"), CbTimeRange);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);
    // The signals connected here (clicked, textEdited, activated) are sent for user input only, so
    // filling the controls in LoadParams does not mark the form as modified.
    connect(ChkActive, &QCheckBox::clicked, this, [this] {
        UpdateEnabled();
        Changed();
    });
    connect(ChkEan13, &QCheckBox::clicked, this, &TLoyalPrmForm::Changed);
    connect(EdPrefix, &QLineEdit::textEdited, this, &TLoyalPrmForm::Changed);
    connect(CbTimeRange, &QComboBox::activated, this, &TLoyalPrmForm::Changed);
    resize(460, 260);
}

void TLoyalPrmForm::Changed()
{
    if (Loading())
        return;
    // Edit is called only from browse state, so further changes to a record already being edited
    // just set the modified mark again.
    if (PrmFDS->State() == dsBrowse)
        PrmFDS->Edit();
    SetModified(true);
}

void TLoyalPrmForm::UpdateEnabled()
{
    // Only the look changes: a disabled box keeps its value, and SaveParams writes it even when
    // the cards are switched off.
    const bool on = ChkActive->isChecked();
    ChkEan13->setEnabled(on);
    EdPrefix->setEnabled(on);
    LblPrefix->setEnabled(on);
}

void TLoyalPrmForm::LoadParams()
{
    ChkActive->setChecked(GetAppInfoInt(KeyActive, 0) != 0);
    ChkEan13->setChecked(GetAppInfoValue(KeyEan, QStringLiteral("F")) != u"F");
    EdPrefix->setText(GetAppInfoValue(KeyPrefix, QString()));
    // Keeps a stored number inside the list, since an index outside it would leave the combo box
    // with nothing selected. With 13 entries, 20 becomes 12 and -1 becomes 0.
    CbTimeRange->setCurrentIndex(qBound(0, GetAppInfoInt(KeyTimeRange, 0), CbTimeRange->count() - 1));
    // setChecked does not send clicked, so the dependent controls have to be brought in line by
    // hand.
    UpdateEnabled();
}

void TLoyalPrmForm::SaveParams()
{
    const bool on = ChkActive->isChecked();
    // The same key is stored both as a number and as T or F. LoadParams and TLoyAutoForm::FormShow
    // read the number.
    SetAppInfoInt(KeyActive, on ? 1 : 0);
    SetAppInfoValue(KeyActive, on ? QStringLiteral("T") : QStringLiteral("F"));
    SetAppInfoValue(KeyPrefix, EdPrefix->text());
    SetAppInfoValue(KeyEan, ChkEan13->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    SetAppInfoInt(KeyTimeRange, CbTimeRange->currentIndex());
}

QList<QStringList> CreateLoyaltyCards(fb::Transaction &transaction, const TCardRange &range,
                                      const std::function<void(qint64 done)> &progress)
{
    QList<QStringList> failed;
    fb::Query insert(&transaction, QStringLiteral("INSERT INTO CARD ( CD_DATE,CD_CODE,REC_VERSION) "
                                                  "VALUES (:CD_DATE, :CD_CODE, GEN_ID(CARD_VER,1))"));
    // Read once before the loop, so the cards of one run carry the same date.
    const QDate today = GetWorkingDate().date();
    // Both ends are included: First 5 and Last 7 give three inserts and progress values 1, 2 and
    // 3. A Last below First inserts nothing.
    for (qint64 number = range.First; number <= range.Last; ++number) {
        const QString code = range.Code(number);
        try {
            insert.setParam(QStringLiteral("CD_DATE"), today);
            insert.setParam(QStringLiteral("CD_CODE"), code);
            insert.execute();
        } catch (const std::exception &) {
            // A failed insert is noted and the loop goes on with the next number, so one code that
            // is already taken does not cost the rest of the range.
            failed.append({code, QCoreApplication::translate("TLoyAutoForm", "Η εγγραφή υπάρχει στο αρχείο")});
        }
        // The default argument is an empty function, and calling that would throw. Failed codes
        // count as done too.
        if (progress)
            progress(number - range.First + 1);
    }
    return failed;
}

TLoyAutoForm::TLoyAutoForm(QWidget *parent)
    : T_BForm(parent)
    , EdFrom(new QLineEdit(PanMain))
    , EdTo(new QLineEdit(PanMain))
    , BtnRun(new QPushButton(tr("OK"), PanMain))
    , BtnClose(new QPushButton(tr("Cancel"), PanMain))
    , BtnErrors(new QPushButton(tr("Σφάλματα"), PanMain))
    , Progress(new QProgressBar(PanMain))
{
    setObjectName(QStringLiteral("LoyAutoForm"));
    setWindowTitle(tr("Αυτόματη δημιουργία εκπτωτικών καρτών"));
    EdFrom->setObjectName(QStringLiteral("EdFrom"));
    EdTo->setObjectName(QStringLiteral("EdTo"));
    EdFrom->setMaxLength(15);
    EdTo->setMaxLength(15);
    BtnErrors->setObjectName(QStringLiteral("BtnErrors"));
    BtnErrors->hide();
    Progress->hide();
    auto *form = new QFormLayout;
    form->addRow(tr("Από κωδικό"), EdFrom);
    form->addRow(tr("Έως κωδικό"), EdTo);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnErrors);
    buttons->addStretch(1);
    buttons->addWidget(BtnRun);
    buttons->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(form);
    layout->addWidget(Progress);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The base form's buttons give way to BtnRun and BtnClose, so that OK runs OkClick and the
    // window can stay open to offer the error list.
    BtnOK->hide();
    BtnCancel->hide();
    connect(BtnRun, &QPushButton::clicked, this, &TLoyAutoForm::OkClick);
    connect(BtnClose, &QPushButton::clicked, this, &TLoyAutoForm::CloseWindow);
    connect(BtnErrors, &QPushButton::clicked, this, &TLoyAutoForm::ErrorsClick);
    SetClientSize(QSize(420, 200));
}

TLoyAutoForm::~TLoyAutoForm() = default;

void TLoyAutoForm::FormCreate()
{
    T_BForm::FormCreate();
    m_ean = GetAppInfoValue(QStringLiteral("LOYALTYCARDS_EAN13"), QStringLiteral("F")) == u"T";
    const QString prefix = GetAppInfoValue(QStringLiteral("LOYALTYCARDS_PREFIX"), QString());
    // Both boxes start with the prefix, leaving the user to type just the rest of each code.
    EdFrom->setText(prefix);
    EdTo->setText(prefix);
}

void TLoyAutoForm::FormShow()
{
    T_BForm::FormShow();
    // The notice appears the first time the window is shown and not again. It informs only; cards
    // can still be created.
    if (m_warned)
        return;
    m_warned = true;
    if (GetAppInfoInt(QStringLiteral("LOYALTYCARDS"), 0) == 0)
        ShowMessageKind(tr("ΠΡΟΣΟΧΗ: Η ενεργοποίηση των καρτών Loyalty δεν έχει γίνει\r\nμενού : Βοηθητικά / "
                           "Παράμετροι / Loyalty Card / Παράμετροι"),
                        QString(), MessageIcon::Information);
}

void TLoyAutoForm::OkClick()
{
    // After a committed run OK only closes the window; otherwise a second press would try to
    // insert the same codes again.
    if (m_finished) {
        CloseWindow();
        return;
    }
    QString bad;
    const std::optional<TCardRange> range = ReadCardRange(EdFrom->text(), EdTo->text(), m_ean, bad);
    if (!range) {
        ShowMessageKind(tr("'%1' δεν είναι έγκυρος αριθμός").arg(bad), QString(), MessageIcon::Error);
        return;
    }
    // Any answer but Yes leaves here, before a transaction exists.
    if (AskQuestion(tr("ΠΡΟΣΟΧΗ: Αυτόματη δημιουργία ") + QString::number(range->Count()) + tr(" καρτών.")
                        + QStringLiteral("\r\n") + tr("Επιβεβαίωση;"),
                    QString(), mrNo)
        != mrYes)
        return;
    fb::Transaction transaction(&DataMod->IBase);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    transaction.setDefaultAction(fb::Transaction::EndAction::Rollback);
    // The progress bar counts in int while the range counts in qint64, so the maximum is capped:
    // 3000000000 cards give a maximum of 2147483647, and the lambda below caps its values to
    // match.
    Progress->setMaximum(int(qBound(qint64(0), range->Count(), qint64(std::numeric_limits<int>::max()))));
    Progress->setValue(0);
    Progress->show();
    m_errors = CreateLoyaltyCards(transaction, *range, [this](qint64 done) {
        Progress->setValue(int(qMin<qint64>(done, Progress->maximum())));
    });
    // From here Cancel could no longer undo a committed run, so it is disabled. It comes back only
    // if the commit fails; after a run with failed codes, OK is the button that closes.
    BtnClose->setEnabled(false);
    try {
        if (transaction.isActive())
            transaction.commit();
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        BtnClose->setEnabled(true);
        return;
    }
    // Set only after the commit, so after a failed commit OK starts a new attempt instead of
    // closing the window.
    m_finished = true;
    if (m_errors.isEmpty()) {
        CloseWindow();
        return;
    }
    BtnErrors->show();
}

void TLoyAutoForm::ErrorsClick()
{
    // The two columns follow the order of the pairs built by CreateLoyaltyCards: the code, then
    // the reason.
    ShowImportErrors(QString(), {{QStringLiteral("BarCode"), tr("BarCode"), 25},
                                 {QStringLiteral("Reason"), tr("Αιτιολογία"), 63}},
                     m_errors, tr("Δημιουργία εκπτωτικών καρτών - Κατάσταση λαθών"), this);
}
