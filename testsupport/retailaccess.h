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
};

// The tests' key to the receipt's hand-outs: engine.Receipt.ChangeLine(0, TestReceiptKey()).rec.Quantity = 2;
inline TRetailReceiptKey TestReceiptKey()
{
    return TRetailTestAccess::ReceiptKey();
}
