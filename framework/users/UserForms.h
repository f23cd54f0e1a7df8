#pragma once

class TFormRegistry;

// Registers the windows of this folder by class name: TUserDForm,
// TUserGroupRights and TUserRightFieldsForm.
void RegisterUserForms(TFormRegistry &registry);
