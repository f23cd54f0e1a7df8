/*
 * Runs a small search dialog whose two edits are bound to the caller's dataset itself. Showing the
 * dialog opens the dataset and appends an empty row to type into. A typed code or name raises a
 * data change, which queues a search that closes the dataset, filters it and opens it again. The
 * row found becomes the current one; otherwise a fresh empty row takes its place. The m_searching
 * flag spans the whole search, so the changes it causes do not start another.
 */
#include "SLookupFrm.h"

#include <framework/recordforms/ListForm.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/ui/CursorGuard.h>
#include <core/text/sqlconditions.h>
#include <core/text/storabletext.h>
#include <core/ui/Dlgs.h>
#include <core/data/EAbort.h>
#include <core/ModalResult.h>

#include <QFormLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString CodeField = QStringLiteral("CODE");
const QString NameField = QStringLiteral("NAME");

bool isTextField(const TField &field)
{
    return field.DataType() == ftString || field.DataType() == ftMemo;
}

bool pickFromList(QWidget *parent, TDataSet &dataSet)
{
    T_ListForm list(parent);
    list.SrcList->SetDataSet(&dataSet);
    dataSet.First();
    return list.exec() == mrOk;
}

} // namespace

TSearchLookUpForm::TSearchLookUpForm(QWidget *parent) : T_ModalForm(parent)
{
    setObjectName(QStringLiteral("SearchLookUpForm"));
    setWindowTitle(tr("Αναζήτηση"));
    SrcList = new TDataSource(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));

    LblTitle = new QLabel(PanClient);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont titleFont = LblTitle->font();
    titleFont.setBold(true);
    LblTitle->setFont(titleFont);

    EdCode = new TDBEdit(PanClient);
    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdCode->SetDataSource(SrcList);
    EdCode->SetDataField(CodeField);
    EdName = new TDBEdit(PanClient);
    EdName->setObjectName(QStringLiteral("EdName"));
    EdName->SetDataSource(SrcList);
    EdName->SetDataField(NameField);

    auto *fields = new QFormLayout;
    fields->addRow(tr("Κωδικός"), EdCode);
    fields->addRow(tr("Περιγραφή"), EdName);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(LblTitle);
    layout->addLayout(fields);

    PickRecord = [this](TDataSet &dataSet) { return pickFromList(this, dataSet); };
    SrcList->OnDataChange = [this](TField *field) { SrcListDataChange(field); };
}

TSearchLookUpForm::~TSearchLookUpForm() = default;

void TSearchLookUpForm::SetTitle(const QString &title)
{
    LblTitle->setText(title);
}

void TSearchLookUpForm::SetDataSet(TFIBDataSet *dataSet)
{
    SrcList->SetDataSet(dataSet);
}

TFIBDataSet *TSearchLookUpForm::dataSet() const
{
    // Gives null both when no dataset is set and when it is not a TFIBDataSet, so callers test the
    // result.
    return qobject_cast<TFIBDataSet *>(SrcList->DataSet());
}

void TSearchLookUpForm::FormShow()
{
    T_ModalForm::FormShow();
    if (TFIBDataSet *data = dataSet()) {
        data->Open();
        data->Append();
    }
}

void TSearchLookUpForm::SrcListDataChange(TField *field)
{
    // A change without a field, a blank value or a change made by the search itself must not queue
    // a search.
    if (!field || field->IsNull() || m_searching)
        return;
    const QString name = field->FieldName().toUpper();
    if (name != CodeField && name != NameField)
        return;
    // The search closes the dataset, so it runs after the edit has finished writing.
    QTimer::singleShot(0, this, [this, name] {
        // The dataset may have been closed or replaced before the timer fires, so it is fetched
        // again and the field is looked up by name instead of keeping the pointer.
        TFIBDataSet *data = dataSet();
        if (!data || !data->Active())
            return;
        try {
            // An EAbort that ends the search stops here and does not pass into the event loop that
            // runs this callback.
            FindByCodeOrName(data->FieldByName(name));
        } catch (const EAbort &) {
        }
    });
}

void TSearchLookUpForm::FindByCodeOrName(TField &field)
{
    TFIBDataSet *data = dataSet();
    if (m_searching || !data)
        return;
    const bool text = isTextField(field);
    const QString value = field.AsString();
    if (text && value.isEmpty())
        return;
    // Everything needed from the field is copied before Close, so nothing later reads it from a
    // closed dataset.
    const QString fieldName = field.FieldName();
    const QString column = field.Origin().isEmpty() ? fieldName : field.Origin();
    const QString displayName = field.DisplayName();
    if (const QString unstorable = text ? UnstorableTextMessage(value, displayName) : QString(); !unstorable.isEmpty())
        ShowErrorAbort(unstorable);

    // Stays set while the pick list is open too: its event loop can fire another queued search,
    // which then returns at the first check.
    m_searching = true;
    bool accepted = false;
    QString message;
    try {
        data->Close();
        QString condition;
        if (text)
            BuildLikeCondition(condition, column, QStringLiteral("="), value);
        data->SetFilter(condition);
        data->SetFiltersOn(true);
        {
            const TCursorGuard hourglass;
            data->Open();
        }
        if (data->IsEmpty()) {
            message = tr("Δεν βρέθηκαν σχετικές εγγραφές") + u'\n' + u'(' + displayName + u')';
        } else if (data->RecordCount() == 1) {
            accepted = true;
        } else {
            data->First();
            accepted = PickRecord && PickRecord(*data);
        }
    } catch (...) {
        // Without this reset a failed Open would leave the flag set, and later searches would
        // return without doing anything.
        m_searching = false;
        throw;
    }
    // The row is appended while the flag is still set, so the changes it raises are ignored.
    if (!accepted)
        data->Append();
    m_searching = false;
    if (!accepted)
        ShowErrorAbort(message);
}
