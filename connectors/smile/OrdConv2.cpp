/*
 * Exports purchase orders as a pair of files, one with the header and one with the lines, for a
 * chosen store and promotion number. FormCreate obtains the link and fills the series list;
 * without a link it closes the window again. OK copies the fields into a selection, lets
 * TSmileOrderFiles produce names and texts, asks for a place to save and writes both files in one
 * step. The window closes only after that step succeeds.
 */
#include "OrdConv2.h"
#include "SmileFormParts.h"
#include "SmileLink.h"
#include "SmileOrderFiles.h"

#include <core/data/DataMod.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

TOrderConv2Form::TOrderConv2Form(QWidget *parent, odbc::Connection *link)
    : T_BForm(parent)
    , m_link(link)
{
    setObjectName(QStringLiteral("OrderConv2Form"));
    setWindowTitle(tr("Δημιουργία παραγγελιών προς CARREFOUR"));

    auto *criteria = SmileSection(tr("Κριτήρια Επιλογής Παραγγελιών "), PanMain);
    auto *criteriaForm = new QFormLayout(criteria);
    criteriaForm->addRow(tr("Ημερομηνία"), SmileDateRow(criteria, Date1, Date2, QStringLiteral("dd/MM/yyyy")));
    criteriaForm->addRow(tr("Προμηθευτής"), SmileCodeRow(criteria, SupCode1, SupCode2));
    OrdListBox = new QListWidget(criteria);
    OrdListBox->setMinimumHeight(90);
    criteriaForm->addRow(tr("Σειρές παραγγελιών"), OrdListBox);
    ReOrderCbox = new QCheckBox(tr("Να συμπεριληφθούν όσες έχουν ήδη συμπεριληφθεί σε προηγούμενη αποστολή "),
                                criteria);
    ReOrderCbox->setEnabled(false);
    criteriaForm->addRow(ReOrderCbox);

    auto *order = SmileSection(tr("Στοιχεία παραγγελίας CarreFour "), PanMain);
    auto *orderForm = new QFormLayout(order);
    cBoxStore = new QComboBox(order);
    cBoxStore->addItems({QStringLiteral("599"), QStringLiteral("598")});
    orderForm->addRow(tr("Κατάστημα"), cBoxStore);
    Promotion = new QSpinBox(order);
    Promotion->setRange(0, 999999);
    orderForm->addRow(tr("Θέμα"), Promotion);

    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(criteria);
    layout->addWidget(order);
    layout->addStretch();

    // An empty answer means the user cancelled, and a replacement of this hook has to keep that
    // meaning.
    ChooseSaveFile = [](QWidget *owner, const QString &caption, const QString &proposed) {
        return QFileDialog::getSaveFileName(owner, caption, proposed);
    };
    ShowError = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Error); };

    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(620, 480);
}

// The visible text is itself the store code, so the entries of cBoxStore must remain bare codes.
QString TOrderConv2Form::GetStoreCode() const
{
    return cBoxStore->currentText();
}

void TOrderConv2Form::FormCreate()
{
    T_BForm::FormCreate();
    cBoxStore->setCurrentIndex(0);
    // A link given to the constructor takes precedence; SmileErpLink is asked only when there is
    // none.
    if (!m_link)
        m_link = SmileErpLink();
    if (!m_link) {
        // Not connected: the window does not open.
        QTimer::singleShot(0, this, [this] { CloseWindow(); });
        return;
    }
    // BtnOKClick hands these codes to CheckedSeries together with the list, so codes and rows must
    // keep the same order.
    m_seriesCodes = LoadSmilePurchaseSeries(*m_link, *OrdListBox, false);
    Date1->setDate(QDate::currentDate());
    Date2->setDate(QDate::currentDate());
}

void TOrderConv2Form::BtnOKClick()
{
    if (!m_link)
        return;
    TSmileOrderFileSelection selection;
    selection.fromDate = Date1->date();
    selection.toDate = Date2->date();
    selection.supplierFrom = SupCode1->text();
    selection.supplierTo = SupCode2->text();
    selection.series = CheckedSeries(*OrdListBox, m_seriesCodes);
    selection.store = GetStoreCode();
    selection.promotion = Promotion->value();
    TSmileOrderFiles files(*m_link, selection);

    // The header text is built before the dialog opens, so an exception while building it comes
    // before the user is asked for a file.
    const QByteArray header = files.HeaderText();
    const QString chosen = ChooseSaveFile(this, windowTitle(), files.HeaderFileName());
    // Cancelling writes nothing and keeps the window open with its selection.
    if (chosen.isEmpty())
        return;
    // Only the folder of the chosen path counts. Both files get the names that TSmileOrderFiles
    // gives them, so choosing /out/x.txt writes into /out/ under those names and not as x.txt.
    const QString folder = QFileInfo(chosen).absolutePath() + u'/';
    // The header and line files reach the folder together or not at all.
    QString error;
    if (!ReplaceFiles({{folder + files.HeaderFileName(), header}, {folder + files.LineFileName(), files.LineText()}},
                      DataMod ? &DataMod->IBase : nullptr, error)) {
        // After a failure the window stays open, so the user can press OK again and choose another
        // folder.
        ShowError(tr("Σφάλμα κατά τη δημιουργία του αρχείου ") + QStringLiteral("\r\n") + error);
        return;
    }
    CloseWindow();
}
