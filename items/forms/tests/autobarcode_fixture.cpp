#include "autobarcode_fixture.h"

#include <items/labels/ItemLabelOffer.h>
#include <items/labels/PrintVForm.h>

#include <QApplication>

void AutoBarcodeTest::SetUp()
{
    ItemsTest::SetUp();
    m_answerer = std::make_unique<MessageAnswerer>([this](const MessageRequest &request) {
        shown.append(request);
        return answers.isEmpty() ? int(mrYes) : answers.takeFirst();
    });
}

void AutoBarcodeTest::TearDown()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_answerer.reset();
    ItemsTest::TearDown();
}

QStringList AutoBarcodeTest::shownTexts() const
{
    QStringList texts;
    for (const MessageRequest &request : shown)
        texts.append(request.text);
    return texts;
}
