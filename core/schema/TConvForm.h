#pragma once

#include "T_ConvForm.h"

#include <QVariantMap>

#include <functional>

// The program's upgrade runner: the schema runner with the data conversions that
// some checkpoints need and the renaming of the oldest version texts.
class TConvForm : public T_ConvForm
{
public:
    TConvForm();

    // The inherited result; renames the stored versions "400" and "401" first.
    bool CanConvert() override;
    // Runs the conversion of the checkpoint, if it has one.
    void VersionReached(const QString &version) override;
    // Traces and executes the statement, committed; nothing for an empty text.
    void RunStatement(const QString &sql);

private:
    // Runs a conversion step; a failure skips the step without a message.
    static void trapped(const std::function<void()> &step);
    // Traces and executes a statement with named parameters, committed on its own.
    void runQuery(const QString &sql, const QVariantMap &params);
    // The rows of a select on the main transaction, each as its column values.
    static QList<QVariantList> selectRows(const QString &sql, const QVariantMap &params = {});

    void copyRetailParameters();
    void insertPayKind(int id, const QString &description, int type, int debit, int credit, int cash);
    void insertDocKind(int id, const QString &description, int type, int inValue, int outValue, int inQuantity,
                       int outQuantity, int cancel);
    void insertVolumeRatios();
    void countCardVisits();
    void buildCardTotals();
    void setVatRefGenerator();
    void dropClassificationTypeKey();
    // The unique key of a code column, added only when no code is stored twice.
    void addUniqueCodeKey(const QString &table, const QString &constraint, const QString &columns);
};
