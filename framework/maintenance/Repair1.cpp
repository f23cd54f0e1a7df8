/*
 * Offers eight database checks as checkboxes, runs the ticked ones through TRepairRun and lets the
 * user print what they found. The OK button has two roles, kept apart by m_ran: a confirmed first
 * click runs the checks, and a later click closes the dialog with mrOk. The findings are copied
 * into m_errors, which decides whether BtnErrors is shown and from which ErrorTable builds a new
 * table for the print dialog.
 */
#include "Repair1.h"

#include "PrintDestination.h"

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/DataMod.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

TRepair1Form::TRepair1Form(QWidget *parent)
    : T_ModalForm(parent), ChkRepair(new QCheckBox(tr("Να διορθωθούν οι προβληματικές εγγραφές"), PanClient)),
      BtnErrors(new QPushButton(tr("Σφάλματα"), PanClient))
{
    setObjectName(QStringLiteral("Repair1Form"));
    setWindowTitle(tr("Έλεγχος - Διόρθωση Αρχείων"));
    // The order matters: caption i belongs to check i + 1, because BtnOkClick copies box i into
    // options.checks[i] and TRepairRun::Run reads it as checks[number - 1]. The caption at index
    // 6, for example, ticks check 7, the documents.
    const std::array<QString, 8> captions = {
        tr("Έλεγχος για barcode που δεν ανοίκουν σε είδος"),
        tr("Έλεγχος για barcode που δεν μπορούν να ενεργοποιηθούν"),
        tr("Έλεγχος παρ/κών για διεγραμένες τιμές ειδών"),
        tr("Έλεγχος για είδη που δέν έχουν barcode"),
        tr("Έλεγχος ασυμφωνίας τμήματος ανάμεσα σε είδος και barcode"),
        tr("Έλεγχος ασυμφωνίας ΦΠΑ ανάμεσα σε είδος και barcode"),
        tr("Έλεγχος παραστατικών"),
        tr("Έλεγχος πολλαπλών κωδικών λογιστικής σε πελάτες"),
    };
    const TRepairOptions defaults;
    auto *layout = new QVBoxLayout(PanClient);
    for (size_t i = 0; i < captions.size(); ++i) {
        ChkChecks[i] = new QCheckBox(captions[i], PanClient);
        ChkChecks[i]->setChecked(defaults.checks[i]);
        layout->addWidget(ChkChecks[i]);
    }
    layout->addSpacing(8);
    layout->addWidget(ChkRepair);
    layout->addWidget(BtnErrors, 0, Qt::AlignLeft);
    BtnErrors->hide();
    connect(BtnErrors, &QPushButton::clicked, this, &TRepair1Form::BtnErrorsClick);
    // Drops the clicked connections from BtnOk to this form made before this point, so that
    // BtnOkClick alone decides whether a click runs the checks or closes the dialog.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TRepair1Form::BtnOkClick);
}

TRepair1Form::~TRepair1Form() = default;

void TRepair1Form::BtnOkClick()
{
    if (m_ran) {
        done(mrOk);
        return;
    }
    // Refusing, or having no DataMod, leaves m_ran false, so the next OK click asks again.
    if (AskQuestion(tr("Επιβεβαίωση "), QString(), mrYes) != mrYes || !DataMod)
        return;
    TRepairOptions options;
    for (size_t i = 0; i < ChkChecks.size(); ++i)
        options.checks[i] = ChkChecks[i]->isChecked();
    options.repair = ChkRepair->isChecked();
    BtnOk->setEnabled(false);
    TCursorGuard hourglass;
    TRepairRun run(*DataMod);
    try {
        run.Run(options);
    } catch (const fb::DatabaseError &error) {
        // The arrow replaces the hourglass only while the message is open; the guard ends with
        // this block.
        const TCursorGuard arrow(Qt::ArrowCursor);
        ShowMessageKind(TranslateIBError(error.message(), error.sqlCode()), QString(), MessageIcon::Error);
    }
    hourglass.Restore();
    // Reached after a database error too: the findings gathered before it are kept, and the run
    // counts as done, so the next click closes the dialog.
    m_errors = run.Errors();
    m_ran = true;
    BtnOk->setEnabled(true);
    BtnErrors->setVisible(!m_errors.isEmpty());
}

std::unique_ptr<TdxMemData> TRepair1Form::ErrorTable() const
{
    auto table = std::make_unique<TdxMemData>();
    table->AddField(QStringLiteral("ID"), ftInteger).SetDisplayLabel(tr("Σφάλμα"));
    table->AddField(QStringLiteral("ERROR"), ftString, 19).SetDisplayLabel(tr("Τύπος Σφάλματος"));
    table->AddField(QStringLiteral("RECORD"), ftString, 29).SetDisplayLabel(tr("Εγγραφή"));
    table->AddField(QStringLiteral("COMMENT"), ftString, 63).SetDisplayLabel(tr("Σχόλιο"));
    table->AddField(QStringLiteral("STATUS"), ftString, 19).SetDisplayLabel(tr("Κατάσταση"));
    table->Open();
    for (const TRepairError &error : m_errors) {
        table->Append();
        table->FieldByName(QStringLiteral("ID")).SetAsInteger(error.id);
        // Texts are cut to the widths declared for their columns above, 19, 29 and 63 characters.
        table->FieldByName(QStringLiteral("ERROR")).SetAsString(TRepairRun::ErrorTypeText(error.id).left(19));
        table->FieldByName(QStringLiteral("RECORD")).SetAsString(error.record.left(29));
        table->FieldByName(QStringLiteral("COMMENT")).SetAsString(error.comment.left(63));
        table->Post();
    }
    table->First();
    return table;
}

void TRepair1Form::BtnErrorsClick()
{
    const std::unique_ptr<TdxMemData> table = ErrorTable();
    ShowPrintDestination(*table, tr("Έλεγχος - Διόρθωση Αρχείων"), this);
}
