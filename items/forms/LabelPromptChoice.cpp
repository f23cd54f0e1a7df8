/*
 * Fills the two combo boxes of a label prompt from the database, turns the chosen entries into
 * ids, and sends label copies to PrintVForm. The queries and the printing both run on
 * DataMod->IBTransaction.
 */
#include "LabelPromptChoice.h"

#include <items/labels/PrintVForm.h>

#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>

#include <QComboBox>

namespace {

// Fills a list with id and text of every row of sql. The printer and print-form
// tables belong to the print forms; a database without them gives an empty list.
void FillChoices(QComboBox *box, const QString &sql)
{
    box->clear();
    try {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        while (query.next())
            box->addItem(query.asString(1).trimmed(), int(query.asInt64(0)));
    } catch (const fb::DatabaseError &) {
        // A failure halfway leaves rows already added, so they go too: the list is complete or
        // empty.
        box->clear();
    }
    // Adding the first entry to an empty box makes it current; without this line the top printer
    // or form would count as chosen.
    box->setCurrentIndex(-1);
}

int ChosenId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

} // namespace

TLabelPrinterChoice::TLabelPrinterChoice(QComboBox *printers, QComboBox *forms)
    : m_printers(printers)
    , m_forms(forms)
{
    FillChoices(m_printers, QStringLiteral("SELECT PR_ID, PR_DESC FROM PRINTER ORDER BY PR_DESC"));
    FillChoices(m_forms, QStringLiteral("SELECT VF_ID, VF_DESC FROM VFORM WHERE DK_ID = 2 ORDER BY VF_DESC"));
}

int TLabelPrinterChoice::PrinterId() const
{
    return ChosenId(m_printers);
}

void TLabelPrinterChoice::SetPrinterId(int id)
{
    // An id missing from the list gives index -1, so nothing is chosen and PrinterId returns 0.
    m_printers->setCurrentIndex(m_printers->findData(id));
}

int TLabelPrinterChoice::FormId() const
{
    return ChosenId(m_forms);
}

void TLabelPrinterChoice::SetFormId(int id)
{
    m_forms->setCurrentIndex(m_forms->findData(id));
}

bool PrintLabels(int kind, int id, int copies, int printerId, int formId, const QString &title)
{
    // With copies at 0 or below nothing is printed and the result is true.
    for (int copy = 0; copy < copies; ++copy)
        if (!PrintVForm({&DataMod->IBTransaction, kind, id, false, title, formId, printerId, 0}))
            return false;
    return true;
}
