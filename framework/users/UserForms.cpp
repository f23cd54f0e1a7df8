/*
 * Connects class names with factories, so the registry can create each window by its name; every
 * call of a factory makes a new window.
 */
#include "UserForms.h"

#include "UGrpRght.h"
#include "UserDFrm.h"
#include "UserRightFlds.h"

#include <framework/recordforms/ProjClss.h>

void RegisterUserForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TUserDForm"), [] { return new TUserDForm; });
    registry.Register(QStringLiteral("TUserGroupRights"), [] { return new TUserGroupRights; });
    registry.Register(QStringLiteral("TUserRightFieldsForm"), [] { return new TUserRightFieldsForm; });
}
