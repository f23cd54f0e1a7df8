/*
 * Holds the single shared factory, created empty on first use.
 */
#include "ProductionDocumentDriver.h"

TProductionDocument::~TProductionDocument() = default;

TProductionDocumentFactory &ProductionDocumentFactory()
{
    static TProductionDocumentFactory factory;
    return factory;
}
