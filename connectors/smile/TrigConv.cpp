/*
 * Lets the user pick dates, suppliers and document series, and saves the triangle file built from
 * them. The constructor lays out the fields and sets default callbacks; FormCreate then finds the
 * link, reads the series mapping and fills the list, which needs both. A click on OK copies the
 * fields into a selection, builds the whole text in memory and only then asks for a file name. The
 * window closes by itself only after the file is written.
 */
#include "TrigConv.h"
#include "SmileFormParts.h"
#include "SmileLink.h"
#include "SmileOrderFiles.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/numbers/TextHelpers.h>
#include <core/ui/Dlgs.h>

#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TTrigConvForm::TTrigConvForm(QWidget *parent, odbc::Connection *link)
    : T_BForm(parent)
    , m_link(link)
{
    setObjectName(QStringLiteral("TrigConvForm"));
    setWindowTitle(tr("Δημιουργία στοιχείων τριγωνικής αγοράς"));

    auto *criteria = SmileSection(tr("Κριτήρια Επιλογής Παραστατικών"), PanMain);
    auto *criteriaForm = new QFormLayout(criteria);
    criteriaForm->addRow(tr("Ημερομηνία"), SmileDateRow(criteria, Date1, Date2, QStringLiteral("dd/MM/yyyy")));
    criteriaForm->addRow(tr("Προμηθευτής"), SmileCodeRow(criteria, SupCode1, SupCode2));
    DocListBox = new QListWidget(criteria);
    DocListBox->setObjectName(QStringLiteral("DocListBox"));
    DocListBox->setMinimumHeight(120);
    criteriaForm->addRow(tr("Σειρές παραστατικών"), DocListBox);

    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(criteria);
    layout->addStretch();

    // The dialogs and the counter source are replaceable members; BtnOKClick reads them at each
    // click, so they can be exchanged after construction.
    ChooseSaveFile = [](QWidget *owner, const QString &caption, const QString &proposed) {
        return QFileDialog::getSaveFileName(owner, caption, proposed);
    };
    ShowError = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Error); };
    NextCounter = [] { return RaiseTrianglePurchasesCounter(); };

    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(560, 420);
}

void TTrigConvForm::FormCreate()
{
    T_BForm::FormCreate();
    if (!m_link)
        m_link = SmileErpLink();
    // The close is queued for the event loop because the window is still being created at this
    // point.
    if (!m_link) {
        // Not connected: the window does not open.
        QTimer::singleShot(0, this, [this] { CloseWindow(); });
        return;
    }
    // Without DataMod the mapping stays empty, and the filter below then accepts no series.
    if (DataMod)
        m_docSeries = ParseTriangleDocSeries(GetAppInfoData(QStringLiteral("TRIG_DOCSERIES"), QString()));
    QStringList mapped;
    for (const TTriangleDocSeries &row : std::as_const(m_docSeries))
        mapped << LatinToGreekLookalikes(row.first);
    // The returned codes run parallel to the list rows, and CheckedSeries needs both to turn ticks
    // into codes, so neither may be sorted or filtered alone.
    m_seriesCodes = LoadSmilePurchaseSeries(*m_link, *DocListBox, true, [&mapped](const QString &code) {
        return mapped.contains(LatinToGreekLookalikes(code));
    });
    Date1->setDate(QDate::currentDate());
    Date2->setDate(QDate::currentDate());
}

void TTrigConvForm::BtnOKClick()
{
    if (!m_link)
        return;
    TTriangleSelection selection;
    selection.fromDate = Date1->date();
    selection.toDate = Date2->date();
    selection.supplierFrom = SupCode1->text();
    selection.supplierTo = SupCode2->text();
    selection.series = CheckedSeries(*DocListBox, m_seriesCodes);
    selection.docSeries = m_docSeries;
    TTriangleExport triangle(*m_link, selection, NextCounter);
    QByteArray text;
    QString error;
    // Counters are written to the documents here, before the save dialog. Cancelling or a failed
    // save does not take them back; the next click finds them in the comments and uses them again.
    if (!triangle.Build(text, error)) {
        ShowError(error);
        return;
    }
    const QString chosen = ChooseSaveFile(this, windowTitle(), TriangleFileName(QDate::currentDate()));
    if (chosen.isEmpty())
        return;
    // On failure the window stays open with its fields, so the user can try another name.
    if (!ReplaceFile(chosen, text, &error)) {
        ShowError(tr("Σφάλμα κατά τη δημιουργία του αρχείου ") + QStringLiteral("\r\n") + error);
        return;
    }
    CloseWindow();
}
