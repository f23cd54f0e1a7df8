/*
 * Runs an ASCII import from a stored definition and a file name, then offers its errors for
 * printing. FormCreate loads the definitions into two combo boxes and m_definitions in the same
 * order, so one row index serves all three. ChooseDefinition relies on that to keep the boxes in
 * step and suggest a file, and BtnOKClick to pick the definition text. Each run replaces the
 * contents of ErrorMDS, which BtnErrorsClick passes to the print dialog.
 */
#include "ImpAsciiImportFrm.h"

#include <connectors/imports/AsciiImportRun.h>
#include <connectors/imports/ImportDefinition.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>
#include <exchange/forms/ReplicateForm.h>
#include <framework/maintenance/PrintDestination.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

TAsciiImportForm::TAsciiImportForm(QWidget *parent)
    : T_BForm(parent)
    , CodeCombo(new QComboBox(PanMain))
    , DescCombo(new QComboBox(PanMain))
    , FileEdit(new QLineEdit(PanMain))
    , BtnErrors(new QPushButton(tr("Σφάλματα"), PanButton))
    , ErrorMDS(new TdxMemData(this))
{
    setObjectName(QStringLiteral("AsciiImportForm"));
    setWindowTitle(tr("Εισαγωγή στοιχείων από ASCII"));
    // These Greek field names are also the keys used when BtnOKClick stores the errors, so they
    // must change together.
    ErrorMDS->AddField(QStringLiteral("Πεδίο"), ftString, 25);
    ErrorMDS->AddField(QStringLiteral("Αιτιολογία"), ftString, 63);
    ErrorMDS->SetSortedField(QStringLiteral("Πεδίο"));
    ErrorMDS->Open();
    FileEdit->setMaxLength(127);
    FileEdit->setMinimumWidth(320);
    CodeCombo->setMinimumWidth(120);
    DescCombo->setMinimumWidth(260);
    auto *definition = new QHBoxLayout;
    definition->addWidget(CodeCombo);
    definition->addWidget(DescCombo, 1);
    auto *layout = new QFormLayout(PanMain);
    layout->addRow(tr("Φόρμα"), definition);
    layout->addRow(tr("Αρχείο"), FileEdit);
    if (auto *buttons = qobject_cast<QBoxLayout *>(PanButton->layout()))
        buttons->addWidget(BtnErrors);
    // Stays hidden until a run has left errors to show.
    BtnErrors->hide();
    // activated fires only on a user's choice, so the setCurrentIndex calls in ChooseDefinition do
    // not call it again.
    connect(CodeCombo, &QComboBox::activated, this, [this](int row) { ChooseDefinition(row); });
    connect(DescCombo, &QComboBox::activated, this, [this](int row) { ChooseDefinition(row); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnErrors, &QPushButton::clicked, this, [this] { BtnErrorsClick(); });
    resize(560, 180);
}

TAsciiImportForm::~TAsciiImportForm() = default;

void TAsciiImportForm::FormCreate()
{
    T_BForm::FormCreate();
    const auto rows = fb::SelectRows(DataMod->IBTransaction,
                                     QStringLiteral("SELECT IMP_CODE, IMP_DESC, IMP_DATA FROM IMPORT ORDER BY IMP_CODE"));
    while (rows->next()) {
        const QString code = rows->asString(0), desc = rows->asString(1);
        CodeCombo->addItem(code + QStringLiteral("  ") + desc);
        DescCombo->addItem(desc + QStringLiteral("  ") + code);
        // Must be appended once per row together with both combo items, or the shared index would
        // point to the wrong definition.
        m_definitions << rows->asString(2);
    }
    // Qt selects the first item added to an empty combo box, so the selection is cleared to make
    // the form open with no definition chosen.
    CodeCombo->setCurrentIndex(-1);
    DescCombo->setCurrentIndex(-1);
}

void TAsciiImportForm::ChooseDefinition(int row)
{
    if (row < 0 || row >= m_definitions.size())
        return;
    CodeCombo->setCurrentIndex(row);
    DescCombo->setCurrentIndex(row);
    // Replaces any typed file name with the definition's own; the user can still change it before
    // starting.
    FileEdit->setText(TImportDefinition::Value(m_definitions[row], QStringLiteral("FileName")));
}

void TAsciiImportForm::BtnOKClick()
{
    if (FileEdit->text().trimmed().isEmpty()) {
        ShowMessageKind(tr("Δεν έχει ορισθεί όνομα αρχείου"), QString(), MessageIcon::Warning);
        return;
    }
    if (AskQuestion(tr("Επιβεβαίωση εισαγωγής στοιχείων"), QString(), mrNo) != mrYes)
        return;
    const int row = CodeCombo->currentIndex();
    // Without a chosen row the index is -1 and an empty definition is passed on.
    const QString definition = row >= 0 && row < m_definitions.size() ? m_definitions[row] : QString();
    // Removes the errors of the previous run, so the list describes only this one.
    while (!ErrorMDS->IsEmpty()) {
        ErrorMDS->First();
        ErrorMDS->Delete();
    }
    T_ReplicateForm progress;
    progress.setWindowTitle(tr("Εισαγωγή δεδομένων"));
    progress.show();
    QList<TAsciiImportError> errors;
    // The import fills a plain list, and the rows go into ErrorMDS only after it returns.
    RunAsciiImport(*DataMod, definition, FileEdit->text(), errors,
                   [&progress](int value, int count) { progress.ShowProgress(value, count); });
    for (const TAsciiImportError &error : std::as_const(errors)) {
        ErrorMDS->Append();
        ErrorMDS->FieldByName(QStringLiteral("Πεδίο")).SetValue(error.Field);
        ErrorMDS->FieldByName(QStringLiteral("Αιτιολογία")).SetValue(error.Comment);
        ErrorMDS->Post();
    }
    // Hides the button again when a repeated run ends without errors.
    BtnErrors->setVisible(!ErrorMDS->IsEmpty());
}

void TAsciiImportForm::BtnErrorsClick()
{
    ShowPrintDestination(*ErrorMDS, tr("Κατάσταση λαθών"), this);
}
