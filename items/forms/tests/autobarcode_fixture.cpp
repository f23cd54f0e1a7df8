/*
 * Teardown runs the widget deletions still queued while the scripted answers can respond, and then
 * stops them before the items fixture goes down.
 */
#include "autobarcode_fixture.h"

#include <items/labels/ItemLabelOffer.h>
#include <items/labels/PrintVForm.h>

#include <QApplication>

void AutoBarcodeTest::SetUp()
{
    ItemsTest::SetUp();
}

void AutoBarcodeTest::TearDown()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answers.Stop();
    ItemsTest::TearDown();
}

QStringList AutoBarcodeTest::shownTexts() const
{
    return answers.Texts();
}
