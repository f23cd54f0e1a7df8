#pragma once

#include <QDialog>

class QLabel;

// The about box: product name and version read from the program's version
// items, the program icon and the maker.
class T_AboutBox final : public QDialog
{
    Q_OBJECT
public:
    explicit T_AboutBox(QWidget *parent = nullptr);
    ~T_AboutBox() override;

    // Fills Product and Version; a program without version items keeps the designed labels.
    void ReadVersionInfo();
    // Centres the box on rect, as the modal dialogs do.
    void CenterOnRect(const QRect &rect);

    QLabel *Image0;
    QLabel *Product;
    QLabel *Version;
};
