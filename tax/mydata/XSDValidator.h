#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Checks an XML text against XSD schemas held by their target namespace. A
// schema file is compiled once per path and modification time and kept for the
// program's life, so a batch of documents compiles it once. Imports and includes
// are read beside the schema file, never from the network.
class TXSDValidator final
{
public:
    TXSDValidator();
    ~TXSDValidator();
    TXSDValidator(const TXSDValidator &) = delete;
    TXSDValidator &operator=(const TXSDValidator &) = delete;

    // Adds the schema under its targetNamespace; false (with ErrorText) when it
    // cannot be read or compiled.
    bool AddSchema(const QString &fileName);
    // Parses the text to check; false (with ErrorText) when it is not well-formed.
    bool LoadXml(const QByteArray &text);
    // Validates the loaded text against the schema of its root's namespace.
    bool Validate();
    // The reason of the last failure.
    QString ErrorText() const;

    // How many schema compilations the cache has done (for the benchmark).
    static int CompileCount();
    static void ClearSchemaCache();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
