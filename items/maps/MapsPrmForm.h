#pragma once

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBEdit;

// "Ρυθμίσεις Χάρτη": the look of the static map pictures, how a found address is
// taken over, and the shop's own address and coordinates.
class TMapsPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TMapsPrmForm(QWidget *parent = nullptr);
    ~TMapsPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // Leaving a size or zoom box: empty gets the row's value back, a size above 640
    // becomes 640; the value goes into the row.
    void SizeExit(QLineEdit *edit, const QString &field, bool clamp);
    // Leaving the lists: the symbol's text (empty keeps the row's), the colour's index.
    void SymbolExit();
    void ColorExit();
    // The shop's address search.
    void BtnShopClick();
    void ShowCoordinates();

    // The value a size box takes on leaving it.
    static int SizeValue(const QString &typed, int stored, bool clamp);

    QLineEdit *EdWidth;
    QLineEdit *EdHeight;
    QLineEdit *EdZoom;
    QComboBox *CbSymbol;
    QComboBox *CbColor;
    QCheckBox *ChkReplace;
    QCheckBox *ChkUpperCase;
    TDBEdit *EdShopAddress;
    TDBEdit *EdShopArea;
    TDBEdit *EdShopZip;
    QLabel *LblCoordinates;
    QPushButton *BtnShop;

private:
    void EditRow();
};
