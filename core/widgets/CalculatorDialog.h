#pragma once

#include <core/forms/ModlFrm.h>
#include <core/numbers/Calculator.h>

class QAbstractButton;
class QLabel;

// "Υπολογιστής": the desk calculator of the tool bar, a modal dialog worked
// with its keys or the keyboard (digits, "." or ",", + - * /, Enter or "=",
// "%", Backspace, Delete for CE, Ctrl+C and Ctrl+V through the clipboard).
class TCalculatorDialog final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TCalculatorDialog(QWidget *parent = nullptr);
    ~TCalculatorDialog() override;

    // The button of a key.
    QAbstractButton *KeyButton(TCalcKey key) const;
    // The number on the display.
    double Value() const { return m_calculator.Value(); }

    QLabel *Display;
    // "M" while the memory holds a number.
    QLabel *MemoryMark;

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void press(TCalcKey key);
    bool handleKey(QKeyEvent *event);
    void refresh();

    TCalculator m_calculator;
    QList<QPair<TCalcKey, QAbstractButton *>> m_buttons;
};
