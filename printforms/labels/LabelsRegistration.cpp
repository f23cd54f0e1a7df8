/*
 * Gives the form registry a factory for each label form under its class name, so a form can be
 * created from that name; each factory call makes a new form with the constructor's default
 * arguments.
 */
#include "LabelsRegistration.h"

#include "DrawLabels.h"
#include "ItemPrintLabels.h"
#include "Prlabels1.h"
#include "VFormDesign.h"

#include <framework/recordforms/ProjClss.h>

void RegisterLabelForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TItemPrintLabels"), [] { return new TItemPrintLabels; });
    registry.Register(QStringLiteral("TCardPrintLabels"), [] { return new TCardPrintLabels; });
    registry.Register(QStringLiteral("TItemDrawLabels"), [] { return new TItemDrawLabels; });
    registry.Register(QStringLiteral("TCardLabels"), [] { return new TCardLabels; });
    registry.Register(QStringLiteral("TVFormDesignForm"), [] { return new TVFormDesignForm; });
    registry.Register(QStringLiteral("TPrlabels1"), [] { return new TPrlabels1; });
}
