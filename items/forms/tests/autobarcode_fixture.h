#pragma once

#include <testsupport/itemsfixture.h>

#include <items/labels/ItemLabelOffer.h>
#include <items/labels/PrintVForm.h>

#include <core/ModalResult.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QList>

#include <memory>

// The items fixture with every message box recorded and answered from a script
// (Yes when it has run out).
class AutoBarcodeTest : public ItemsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The texts of the boxes shown so far.
    QStringList shownTexts() const;

    TScriptedAnswers answers{mrYes};

private:
    // The label hooks a test fills go back to what they were.
    const TScopedHook<TItemLabelPromptHandler> m_prompts{ItemLabelPromptHandler()};
    const TScopedHook<TPrintVFormHandler> m_printing{PrintVFormHandler()};
};
