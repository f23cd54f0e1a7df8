#pragma once

#include <items/tests/itemsfixture.h>

#include <core/ui/MessageAnswerer.h>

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
};
