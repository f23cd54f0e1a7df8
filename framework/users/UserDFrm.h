#pragma once

#include <framework/recordforms/GenDbForm.h>

class QKeyEvent;
class QLabel;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TField;
class TFIBDataSet;
class TLookupDataSet;
class TLoginSession;

// "Χρήστες": the operators of groups 1 and above, their passwords (kept as the
// salted key), the active flag, the number at the sales window and the computers
// they may log in on, the list beside the record.
class TUserDForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TUserDForm(QWidget *parent = nullptr);
    ~TUserDForm() override;

    // At least 4 characters, none of them outside ASCII.
    static bool MeetsMinimumRules(const QString &password);
    // Before a post and before the cursor leaves a user: the typed password
    // must be confirmed and a user must have one; a typed password becomes a
    // new salt and key (and is forgotten). A refusal warns and aborts.
    static void StorePassword(TDataSet &users);

    // An operator who is no supervisor does not move himself to another group
    // (his rights would be that group's): refused with a warning before the post.
    static void RefuseOwnGroupChange(TDataSet &users, const TLoginSession &session);

    void UserFDSPASSWORDValidate(TField &field);
    void UserFDSPASSWORD2Validate(TField &field);

    TFIBDataSet *UserFDS;
    TFIBDataSet *UserPCFDS;
    TFIBDataSet *GroupFDS;
    TLookupDataSet *ActiveLDS;
    TDataSource *GroupSource;
    TDataSource *ActiveSource;
    TDataSource *PCSource;
    TDBEdit *CodeEdt;
    TDBEdit *NameEdt;
    TDBEdit *PasswordEdt;
    TDBEdit *Password2Edt;
    TDBEdit *UserNoEdt;
    TDBLookupComboBox *GroupCBox;
    TDBLookupComboBox *ActiveCBox;
    TDBGrid *PCGrid;
    QLabel *RulesLbl;

protected:
    void FormCreate() override;
    // Down on the last row of the computers grid (or in an empty one) adds a row.
    bool FormKeyDown(QKeyEvent *event) override;

private:
    // A new user gets a row naming this computer, so that he can log in where he
    // was created; the computers grid changes or adds to it.
    void AddThisComputer();
};
