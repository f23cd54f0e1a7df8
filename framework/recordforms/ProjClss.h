#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QWidget;

// How a shortcut with a parameter opens a form of the table, and the default
// icon of a new shortcut to it. Cash desks, branches and scheduling forms open
// like plain ones.
enum TFormClassKind : int {
    fckPlain = 0,
    fckItem = 1,
    fckDocument = 2,
    fckAccount = 3,
    fckCashDesk = 4,
    fckBranch = 5,
    fckLoyaltyCard = 6,
    fckReport = 7,
    fckInventory = 8,
};

// Number of records of the table of openable forms (ids 1..FormClassCount).
inline constexpr int FormClassCount = 83;

// One record of the table of openable forms.
struct TFormClassRec
{
    int Id;
    // Greek source text of the caption (translate with FormClassCaption).
    const char *Caption;
    const char *ClassName;
    int RightId;
    TFormClassKind Kind;
};

// The record of an id, nullptr when the id is not in the table.
const TFormClassRec *FindFormClassRec(int id);
// Translated caption of an id; empty when not in the table.
QString FormClassCaption(int id);
// Class name of an id; empty when not in the table.
QString GetFormClassName(int id);
// Id of a class name; 0 when the class is not in the table.
int GetFormClassId(const QString &className);
// Kind (and default icon) of an id; 0 when not in the table.
int GetFormClassImageIndex(int id);
// Right id of an id; 0 when not in the table.
int GetFormClassRightId(int id);
// Opens the form of an id as a new MDI child of the main window with the id's
// right id, so that the window's own rights apply; nullptr when the id is
// unknown, its window is not registered yet or no main window has set the opener.
QWidget *OpenFormClass(int id);

// The registry of windows by class name. Each subsystem registers a factory for
// the windows it builds at start-up; menus, shortcuts and record windows create
// windows through it. A window created by a factory has no parent (the caller
// makes it an MDI child or runs it modally).
class TFormRegistry final : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;
    // Opens a registered class as an MDI child with a right id (the main window's
    // OpenChildForm); set by the main window.
    using ChildOpener = std::function<QWidget *(const QString &className, int rightId)>;
    // Shows a window made by code as an MDI child with a right id (the main window's
    // ShowChildForm); set by the main window.
    using ChildShower = std::function<QWidget *(QWidget *form, int rightId)>;

    explicit TFormRegistry(QObject *parent = nullptr);

    // Registers (or replaces) the factory of a class and announces it.
    void Register(const QString &className, Factory factory);
    // Forgets a class (tests, a subsystem unloading its windows).
    void Unregister(const QString &className);
    bool IsRegistered(const QString &className) const;
    // A new window of the class; nullptr when it is not registered.
    QWidget *Create(const QString &className) const;

    void SetChildOpener(ChildOpener opener);
    // The main window's OpenChildForm for a class and right id; nullptr when the
    // class is not registered or no opener is set.
    QWidget *OpenChild(const QString &className, int rightId) const;
    void SetChildShower(ChildShower shower);
    // Shows form as an MDI child; false, with nothing done, when no main window set a shower.
    bool ShowChild(QWidget *form, int rightId) const;

Q_SIGNALS:
    // A class was registered or unregistered: commands naming it change state.
    void RegistrationChanged(const QString &className);

private:
    std::map<QString, Factory> m_factories;
    ChildOpener m_childOpener;
    ChildShower m_childShower;
};

// The program's one registry of windows.
TFormRegistry &FormRegistry();
