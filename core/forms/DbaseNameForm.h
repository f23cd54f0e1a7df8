#pragma once

#include "ModlFrm.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The database location dialog the start-up shows when no database could be
// opened: the path, local or network connection, the computer and the
// protocol, kept consistent with one another. It never connects itself; on OK
// the caller tries the text of EditDbName.
class TDbaseNameForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TDbaseNameForm(QWidget *parent = nullptr);
    ~TDbaseNameForm() override;

    // Brings path, choice, computer and protocol into line: from the path
    // (when shown) or from the controls (after a change).
    void SyncPathControls(bool fromPath);

    QLineEdit *EditDbName;
    QToolButton *OpenSBtn;
    QRadioButton *RadioLocal;
    QRadioButton *RadioNetWork;
    QLineEdit *EditServer;
    QComboBox *ComboBoxProtocol;

protected:
    void FormShow() override;

private:
    void browse();
};
