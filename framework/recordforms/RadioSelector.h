#pragma once

#include <core/forms/ModlFrm.h>

class QButtonGroup;
class QGroupBox;
class QVBoxLayout;
class TDataSource;

// "Επιλογή": one radio button per row of a dataset in the group "Επιλογές", the
// row's second field as its text. The preselected index is checked when it lies
// within the options; after OK ItemIndex is the chosen button, otherwise -1.
class TRadioSelector final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TRadioSelector(QWidget *parent = nullptr);
    ~TRadioSelector() override;

    // Preselected before the show; the chosen option after OK (-1 without OK).
    int ItemIndex = 0;
    int OptionCount() const;
    // Checks option index (as the user's click would).
    void Check(int index);

    void done(int result) override;

    TDataSource *DataSrc;
    QGroupBox *RadioGroup;

protected:
    void FormShow() override;

private:
    void FillOptions();

    QButtonGroup *m_buttons;
    QVBoxLayout *m_options;
};

// Shows texts as the options, first preselected; the chosen index, -1 when cancelled.
int ChooseRadioOption(const QStringList &texts, QWidget *parent);
