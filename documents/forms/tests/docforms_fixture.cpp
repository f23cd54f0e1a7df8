#include "docforms_fixture.h"

#include <documents/forms/DocumentsRegistration.h>

void DocFormsTest::SetUp()
{
    ItemSideTest::SetUp();
    RegisterDocumentsForms(*registry);
}
