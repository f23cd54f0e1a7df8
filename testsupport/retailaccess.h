#pragma once

#include <pos/engine/T_Retail.h>

#include <QString>

// A test's plant of the till's state as a run of the engine would leave it, and its
// key to the receipt's hand-outs (a line or a payment changed in place).
class TRetailTestAccess final
{
public:
    static TRetailReceiptKey ReceiptKey() { return {}; }
    static void PlantTraining(T_Retail &engine, bool on) { engine.TrainingMode = on; }
    static void PlantReceiptFlags(T_Retail &engine, quint32 flags) { engine.ReceiptFlags = flags; }
    static void PlantComment(T_Retail &engine, const QString &text) { engine.CommentText = text; }
    static void PlantPendingInput(T_Retail &engine, const QString &text) { engine.PendingInput = text; }
    static void PlantTypedKeys(T_Retail &engine, const QString &keys) { engine.InputText = keys; }

    // What a test reads of the till's state that no window reads.
    // The echo of the typed keys on the display ('*' for each key of a password).
    static const QString &InputEchoText(const T_Retail &engine) { return engine.InputEcho; }
    // Calculator input, started with the '=' key.
    static bool InCalculatorMode(const T_Retail &engine) { return engine.CalcMode; }
    // The copy the display's two lines are restored from.
    static const T_RMessage &SavedDisplayMessage(const T_Retail &engine) { return engine.SavedDisplayMsg; }
    // No operator is logged in, or the receipt was cleared.
    static bool WithoutReceipt(const T_Retail &engine) { return engine.NoReceipt; }
    // The recovery journal is being replayed at start.
    static bool InRecovery(const T_Retail &engine) { return engine.Recovering; }
    // The gift list's entry shown while gift codes are browsed, and the function list's; -1 after CANCEL.
    static qint32 GiftListIndex(const T_Retail &engine) { return engine.GiftIndex; }
    // The receipt's flags.
    static quint32 ReceiptFlagBits(const T_Retail &engine) { return engine.ReceiptFlags; }
    // The add-on screen is choosing the extras of the line.
    static bool SelectingAddOns(const T_Retail &engine) { return engine.AddOnsSelecting; }
    // The key runner's guard: a key or command text is running, a key's own code is replayed.
    static bool RunningMacro(const T_Retail &engine) { return engine.MacroRunning; }
    static bool ReplayingKeyCode(const T_Retail &engine) { return engine.KeyCodeReplay; }
};

// The tests' key to the receipt's hand-outs: engine.Receipt.ChangeLine(0, TestReceiptKey()).rec.Quantity = 2;
inline TRetailReceiptKey TestReceiptKey()
{
    return TRetailTestAccess::ReceiptKey();
}
