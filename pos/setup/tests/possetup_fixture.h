#pragma once

#include <testsupport/forms/itemsidefixture.h>

#include <framework/recordforms/GenForm.h>

#include <stdexcept>

// The item side fixture (a private database with DataMod, message boxes answered
// from a queue and logged, windows closed at the end) with the sales window's
// set-up windows registered.
class PosSetupTest : public ItemSideTest
{
protected:
    void SetUp() override;

    // A new window of the class, shown offscreen with its record cycle started.
    template <typename Form> Form &openAs(const char *className)
    {
        auto *form = qobject_cast<Form *>(&open(className));
        if (!form)
            throw std::runtime_error(std::string("not the expected window: ") + className);
        return *form;
    }

    // The record cycle's save of the current record, without its question.
    static bool save(T_GenForm &form);
};
