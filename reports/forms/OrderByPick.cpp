/*
 * Turns a choice of data set fields into an ORDER BY text. FillLists writes each field as an entry
 * that starts with its index, the dual-list dialog moves entries about as plain text, and
 * BuildOrderText reads the index back to find the field. Execute(true) has to come first, since it
 * fills the lists and captions that Execute(false) shows.
 */
#include "OrderByPick.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>

namespace {

constexpr int TagNoOrder = 0x08;
constexpr int TagDefaultKey = 0x20;

QString Tr(const char *text)
{
    return QCoreApplication::translate("TOrderByPick", text);
}

} // namespace

TOrderByPick::TOrderByPick(QWidget *owner)
    : m_owner(owner)
{
}

// Captions set beforehand are kept. The dialog's lists are rebuilt from the tags, so a repeated
// call drops the user's choice.
void TOrderByPick::FillLists()
{
    OrderByText.clear();
    if (Title.isEmpty())
        Title = Tr("Επιλογή σείρας ταξινόμησης");
    if (Label1Caption.isEmpty())
        Label1Caption = Tr("Διαθέσιμα Πεδία :");
    if (Label2Caption.isEmpty())
        Label2Caption = Tr("Σειρά Ταξινόμησης :");
    Dialog.Title = Title;
    Dialog.Label1Caption = Label1Caption;
    Dialog.Label2Caption = Label2Caption;
    Dialog.OkBtnCaption = Tr("Αποδοχή");
    Dialog.CancelBtnCaption = Tr("&Ακύρωση");
    Dialog.ShowHelp = false;
    Dialog.DescCaption = Tr("Φθίνουσα ταξινόμηση");
    m_available.clear();
    m_chosen.clear();
    if (m_dataSet) {
        const QList<TField *> fields = m_dataSet->Fields();
        for (int index = 0; index < fields.size(); ++index) {
            const TField *field = fields.at(index);
            // This test comes first, so a field with both bits (0x28) is offered in neither list.
            if (field->Tag() & TagNoOrder)
                continue;
            // The index counts skipped fields too, so it stays a valid position in Fields(); the
            // field order must not change before BuildOrderText uses it.
            const QString entry = QString::number(index) + u" - " + field->DisplayName();
            (field->Tag() & TagDefaultKey ? m_chosen : m_available).append(entry);
        }
    }
    Dialog.List1 = m_available;
    Dialog.List2 = m_chosen;
}

void TOrderByPick::Execute(bool initial)
{
    try {
        if (initial) {
            FillLists();
        } else {
            // The box starts empty every time the dialog opens.
            Dialog.DescChecked = false;
            // Cancel leaves before BuildOrderText, so OrderByText survives.
            if (!Dialog.Execute(m_owner))
                return;
        }
        BuildOrderText();
    } catch (const std::exception &) {
        ShowMessageKind(Tr(" !error in TOrderByPick.Execute! "), QString(), MessageIcon::Warning);
    }
}

void TOrderByPick::BuildOrderText()
{
    OrderByText.clear();
    if (!m_dataSet || Dialog.List2.isEmpty())
        return;
    const QList<TField *> fields = m_dataSet->Fields();
    QStringList keys;
    for (const QString &entry : Dialog.List2) {
        // The leading index names the field, whatever its name holds.
        bool ok = false;
        // For "3 - A-B" the part before the first hyphen is "3 ", which gives 3; the hyphen in the
        // name does no harm.
        const int index = entry.section(u'-', 0, 0).trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= fields.size())
            continue;
        const TField *field = fields.at(index);
        // The origin is preferred as the key; the field name serves only where the origin is
        // empty.
        keys.append(field->Origin().isEmpty() ? field->FieldName() : field->Origin());
    }
    if (keys.isEmpty())
        return;
    OrderByText = u"ORDER BY " + keys.join(u',');
    if (Dialog.DescChecked)
        OrderByText += QStringLiteral(" DESCENDING");
}
