#pragma once

#include "ScaleLoader.h"
#include "T_ScaleDeviceDM.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QProcess;

// A PLU file that cannot be created or written: it ends the whole update run.
class TScaleFileError : public std::runtime_error
{
public:
    explicit TScaleFileError(const QString &message);
    QString Message;
};

// The drivers that write the items into the file a vendor program reads.
class T_FileScaleDM : public T_ScaleDeviceDM
{
public:
    // Writes the file from the first row to the end, then hands it over; the
    // result is always true, a loader that cannot start sets ScaleError 1.
    bool SendItems(TScaleItemSet &items) override;

    // The line of a valid item (without CR LF).
    virtual QByteArray Line(const TScaleItem &item) const = 0;
    // Lines after the last item.
    virtual QByteArray Closing() const { return {}; }

    QString DataFolder;
    QString FilePath;

    // Runs a vendor program; RunScaleLoader by default.
    std::function<bool(const TScaleLoaderCommand &)> RunLoader = RunScaleLoader;

protected:
    // What follows the written file: starting the loader, or nothing.
    virtual void HandOver() {}
    void StartLoader(const TScaleLoaderCommand &command);
    // Empties an existing file.
    static void EmptyFile(const QString &path);
};

// Models 2, 3, 5 and 10: the file, then the vendor's loader, waited for.
class T_LoaderScaleDM : public T_FileScaleDM
{
public:
    // The command the loader runs with.
    virtual TScaleLoaderCommand LoaderCommand() const = 0;

protected:
    void HandOver() override { StartLoader(LoaderCommand()); }
};

// Model 2, "BIZERBA Retail Scale BS ": "$UpItems", "bizer_sw.exe 1 <file> 928".
class TBizerbaScaleDM final : public T_LoaderScaleDM
{
public:
    bool OpenScale(const TScaleRow &row) override;
    QByteArray Line(const TScaleItem &item) const override;
    TScaleLoaderCommand LoaderCommand() const override;
};

// Model 3, "DIBAL Series K": "TX.TXT" closed by "ZZ", "DIBALCOM.EXE".
class TDiBalScaleDM final : public T_LoaderScaleDM
{
public:
    bool OpenScale(const TScaleRow &row) override;
    QByteArray Line(const TScaleItem &item) const override;
    QByteArray Closing() const override { return "ZZ\r\n"; }
    TScaleLoaderCommand LoaderCommand() const override;
};

// Model 5, "DIGI SM Series": "HOST.TXT", the block's program or "libra.exe".
class TDigiSMScaleDM final : public T_LoaderScaleDM
{
public:
    bool OpenScale(const TScaleRow &row) override;
    QByteArray Line(const TScaleItem &item) const override;
    TScaleLoaderCommand LoaderCommand() const override;

    bool WeighingGroup = false;
    QString Program;
    QString ProgramFolder;
};

// Model 10, "EPELSA ECO": "BAL.DAT", the block's program or "hydra.exe" with "/BB".
class TEpelsaScaleBatchDM final : public T_LoaderScaleDM
{
public:
    bool OpenScale(const TScaleRow &row) override;
    QByteArray Line(const TScaleItem &item) const override;
    TScaleLoaderCommand LoaderCommand() const override;

    QString ScaleNumber;
    QString Program;
};

// Model 11, "ILS 1100": the file in the link program's folder, the link program
// started, and its completion awaited up to 19.8 s.
class TILS1100ScaleDM final : public T_FileScaleDM
{
public:
    TILS1100ScaleDM();
    ~TILS1100ScaleDM() override;

    bool OpenScale(const TScaleRow &row) override;
    QByteArray Line(const TScaleItem &item) const override;
    TScaleLoaderCommand LoaderCommand() const;

    QString LinkProgram;

protected:
    void HandOver() override;

private:
    QProcess *m_process = nullptr;
};

// Model 12, "ISHIDA": only the file, for the vendor software to pick up.
class TIshidaScaleDM final : public T_FileScaleDM
{
public:
    bool OpenScale(const TScaleRow &row) override;
    QByteArray Line(const TScaleItem &item) const override;
};
