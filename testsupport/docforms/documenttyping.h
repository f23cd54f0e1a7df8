#pragma once

#include <testsupport/docforms/docforms_fixture.h>

#include <QString>

class TDocumentForm;

// The party C001 typed into doc's new document and its lines clicked, keys interval ms apart:
// the keys typed next go into the lines.
void StartDocumentLines(TDocumentForm &doc, int interval = 30);

// The fixture of the tests that type a document into its window: a document session,
// the goods B11 and B12 (addPurchaseGoods), the supplier S001 and the customer C001
// (ACC_ID 10). Each test adds the series it types on.
class DocumentTypingTest : public DocFormsTest
{
protected:
    void SetUp() override;
    // A sales series numbered by the program (DS_AUTO), printed and sent on request
    // (modes 4), of no price list.
    void addSalesSeries(int id, const QString &code, const QString &description, int kind, int number);
    // The series a new sales window opens on, committed for the windows to read.
    void useSalesSeries(int id);
};
