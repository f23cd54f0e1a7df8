#pragma once

#include <core/forms/ModlFrm.h>

#include <QStringList>

class QListWidget;
class TDataSource;

// "Επιλογή": picks one line of a data set (first field, "-", second field) or of
// a list of texts. The caller sets DataSrc's data set or Items, shows the dialog
// and on OK reads the selected row of ListBox.
class TSingleSelector : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TSingleSelector(QWidget *parent = nullptr);

    QListWidget *ListBox;
    TDataSource *DataSrc;
    QStringList Items;

protected:
    void FormShow() override;
};
