#pragma once

#include <items/forms/tests/itemside_fixture.h>

// The fixture of the item side windows (a private database with DataMod, a
// registry of the test's own, message boxes answered from a queue and logged,
// windows closed at the end) with the document windows registered as well.
class DocFormsTest : public ItemSideTest
{
protected:
    void SetUp() override;
    // The fiscal year of the working date (FY_ID 1) with its twelve months (FP_ID = month).
    void AddWorkingYear();
};
