#pragma once

#include <core/ui/MessageRequest.h>

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class T_Retail;
struct TPayLineRec;

// The POS question: Yes / No / Cancel; the POS keys ENTER click the focused
// button and CANCEL answers Cancel while it is open. Answers a modal result. A
// message answerer installed by a test answers in its place.
int RetailAskYesNo(const QString &text, const QString &suffix, int defaultResult);
// The POS message with its icon and an OK button.
int RetailShowMessage(T_Retail *engine, const QString &text, const QString &suffix, MessageIcon icon);

// The base of the POS dialogs: while it lives it takes over the engine's request
// channel and key-typing callback and gives them back when it ends, so that the
// POS keyboard and the key macros keep working inside it. A key pressed in the
// dialog runs through the engine's key table; the keys the engine types come
// back into the focused control.
class TRetailBaseForm : public QDialog
{
    Q_OBJECT
public:
    TRetailBaseForm(T_Retail *engine, QWidget *parent);
    ~TRetailBaseForm() override;

    // The engine's request while the dialog is open.
    virtual qint32 Request(const QString &text, qint32 code);
    // The engine's typed keys into the focused control.
    bool TypeKeys(const QString &keys);
    // Closing gives the engine's channels back.
    void done(int result) override;

protected:
    // What the dialog does with the keys the engine types: TypeKeys here.
    virtual bool EngineKeys(const QString &keys);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The key a control did not take, as typed by the operator.
    virtual bool OwnKey(int windowsCode);
    QPushButton *OkButton() const { return m_ok; }
    // Gives the engine's requests back to their previous handler; only the typed keys stay with the dialog.
    void GiveBackRequests();
    void AddRow(const QString &label, QWidget *field);
    T_Retail *m_engine;

private:
    struct Saved;
    Saved *m_saved;
    bool m_running = false;
    QPushButton *m_ok = nullptr;
    class QFormLayout *m_form = nullptr;
};

// One line of input under a caption and a label.
class TRetailInputDataForm final : public TRetailBaseForm
{
    Q_OBJECT
public:
    TRetailInputDataForm(T_Retail *engine, QWidget *parent, const QString &caption, const QString &label,
                         const QString &information);
    qint32 Request(const QString &text, qint32 code) override;
    QLineEdit *Edit() const { return m_edit; }
    // Shows the dialog; true and the text when confirmed.
    static bool Ask(T_Retail *engine, QWidget *parent, const QString &caption, const QString &label,
                    const QString &information, QString &text);
    // The same for a code as printed (a coupon's, letters and all): the keys that write
    // and edit text (characters, BackSpace, Delete, the arrows, Home, End, Ctrl+A and
    // the clipboard's) go straight into the line, as a keyboard or a barcode scanner
    // types them; Enter, Escape and the POS keyboard's other keys run through the engine.
    static bool AskCode(T_Retail *engine, QWidget *parent, const QString &caption, const QString &label,
                        const QString &information, QString &text);
    void SetCodeAsTyped(bool on) { m_codeAsTyped = on; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    bool m_codeAsTyped = false;
};

// "Απασφάλιση Ταμείου": the operator's code and name and the password.
class TRetailUnLockForm final : public TRetailBaseForm
{
    Q_OBJECT
public:
    TRetailUnLockForm(T_Retail *engine, QWidget *parent, const QString &code, const QString &name);
    QLineEdit *Password() const { return m_password; }
    static bool Ask(T_Retail *engine, QWidget *parent, const QString &code, const QString &name, QString &password);

private:
    QLineEdit *m_password;
};

// "Πιστωτική Κάρτα": card number, holder and expiry, typed or read from a
// keyboard-wedge stripe reader. Keys coming less than 55 ms apart are gathered
// and read as magnetic tracks; ordinary typing goes on key by key. Only the
// first six and last four digits of the number leave the dialog; the expiry and
// the stripe never do, and the buffers are cleared after every read.
class TRetailCCardForm final : public TRetailBaseForm
{
    Q_OBJECT
public:
    TRetailCCardForm(T_Retail *engine, QWidget *parent);
    ~TRetailCCardForm() override;

    // A swipe or typing gathered until the keyboard pauses.
    void AddTrackText(const QString &text);
    // The pause: the gathered text read as tracks.
    void ReadTracks();
    // The typed expiry when the field is left: false (with the message) when
    // it is not a date or has passed.
    bool AcceptTypedExpiry();
    // The masked number (first six and last four digits).
    QString MaskedNumber() const;
    QString Holder() const;
    QDate Expiry() const { return m_expiry; }
    QLineEdit *NumberEdit() const { return m_number; }
    QLineEdit *ExpiryEdit() const { return m_expiryText; }
    QString LastMessage() const { return m_lastMessage; }
    QDate WorkingDate;
    // Shows a refusal; by default the POS message box.
    std::function<void(const QString &text, const QString &line)> ShowRefusal;

    void done(int result) override;
    static bool Ask(T_Retail *engine, QWidget *parent, TPayLineRec &line);

protected:
    bool OwnKey(int windowsCode) override;

private:
    bool CheckCard();
    void Refuse(const QString &text, const QString &line);

    QLineEdit *m_number;
    QLineEdit *m_holder;
    QLineEdit *m_expiryText;
    QTimer *m_timer;
    QString m_track;
    QDate m_expiry;
    QString m_lastMessage;
};

// The list chooser: a grid of the rows the caller gives under their column
// titles, or of a dataset's rows read as the grid scrolls, and "Αποδοχή".
// ENTER chooses the row under the cursor, CANCEL and CLEAR close the list
// without a choice, the arrow requests move in the grid.
class T_RetListForm final : public TRetailBaseForm
{
    Q_OBJECT
public:
    // A dataset column: its field, its title and its width in characters.
    struct TColumn
    {
        QString FieldName;
        QString Title;
        int Characters = 10;
    };

    T_RetListForm(T_Retail *engine, QWidget *parent, const QString &caption, const QStringList &titles,
                  const QList<QStringList> &rows);
    // Over the rows of a dataset, from its first; the dataset's cursor follows the grid's.
    T_RetListForm(T_Retail *engine, QWidget *parent, const QString &caption, class TDataSet &rows,
                  const QList<TColumn> &columns);
    qint32 Request(const QString &text, qint32 code) override;
    // The grid of the rows given as texts (nullptr over a dataset).
    class QTableWidget *Grid() const { return m_grid; }
    // The grid shown, of either kind.
    class QTableView *View() const { return m_view; }
    // The row under the cursor, -1 when there is none.
    int CurrentRow() const;
    // Shows the list (in fontSize points when above 0); the row chosen, -1 when
    // it was closed without a choice.
    static int Choose(T_Retail *engine, QWidget *parent, const QString &caption, const QStringList &titles,
                      const QList<QStringList> &rows, int fontSize = 0);
    // Shows the dataset's rows: true with the dataset on the row chosen.
    static bool ChooseRow(T_Retail *engine, QWidget *parent, const QString &caption, TDataSet &rows,
                          const QList<TColumn> &columns, int fontSize = 0);

private:
    void placeView();
    bool run(int fontSize);

    class QTableWidget *m_grid = nullptr;
    class QTableView *m_view = nullptr;
    class TDataSource *m_source = nullptr;
};

// One special function offered by "Ειδικές Λειτουργίες".
struct TRetailFunctionRow
{
    qint32 Id = 0;
    QString Code;
    QString Desc;
};

// The special functions the list offers in the engine's present situation
// (T_Retail::FunctionOffered: their status digits, 0 free till, 1 receipt open, 2
// locked, 3 nobody logged in, and the states their command runs in); numbered by
// their place in the engine's function list.
QList<TRetailFunctionRow> OfferedFunctions(const T_Retail &engine);

// "Ειδικές Λειτουργίες": the special functions (ID, Code, Desc) and the code
// edit "Επιλογή". Moving in the grid puts the row's code into the edit; ENTER
// accepts when the edit is not focused or holds a code of the list (else the
// edit is cleared and keeps the focus); the up and down requests move in the grid.
class TRetailFunction final : public TRetailBaseForm
{
    Q_OBJECT
public:
    TRetailFunction(T_Retail *engine, QWidget *parent, const QList<TRetailFunctionRow> &rows);
    qint32 Request(const QString &text, qint32 code) override;
    class QTableWidget *Grid() const { return m_grid; }
    QLineEdit *CodeEdit() const { return m_code; }
    // The ID of the row whose code the edit holds, -1 when none.
    qint32 ChosenId() const;
    // Shows the list; the ID chosen, -1 when it was closed without a choice.
    static qint32 Choose(T_Retail *engine, QWidget *parent, const QList<TRetailFunctionRow> &rows);

private:
    QList<TRetailFunctionRow> m_rows;
    class QTableWidget *m_grid;
    QLineEdit *m_code;
};
