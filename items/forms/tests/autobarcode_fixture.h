#pragma once

#include <items/tests/itemsfixture.h>

#include <items/labels/ItemLabelOffer.h>
#include <items/labels/PrintVForm.h>

#include <core/ui/MessageAnswerer.h>
#include <testsupport/scopedhook.h>

#include <QList>

#include <memory>

// The items fixture with every message box recorded and answered from a queue
// (Yes when it is empty).
class AutoBarcodeTest : public ItemsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The texts of the boxes shown so far.
    QStringList shownTexts() const;

    QList<int> answers;
    QList<MessageRequest> shown;

private:
    std::unique_ptr<MessageAnswerer> m_answerer;
    // The label hooks a test fills go back to what they were.
    const TScopedHook<TItemLabelPromptHandler> m_prompts{ItemLabelPromptHandler()};
    const TScopedHook<TPrintVFormHandler> m_printing{PrintVFormHandler()};
};
