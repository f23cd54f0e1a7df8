#pragma once

#include <QList>
#include <QString>

// One target field of an ASCII import definition.
struct TImportFieldLine
{
    QString Name;     // the field's name
    QString Table;    // key of the table that owns the field
    QString Function; // the expression of the formula language
};

// The definition text of an ASCII import (IMPORT.IMP_DATA): "name=value" lines,
// keys read without regard to case, a missing key read as empty.
struct TImportDefinition
{
    QString FileName;
    int CSId = 0; // 0 fixed width, 1 character (;)
    int RSId = 0; // 0 line break, 1 blank line, 2..5 every n lines
    QString Desc;
    int CPId = 0; // 0 "928", 1 "437", 2 "851", 3 "869"
    bool Insert = true;
    bool Update = true;
    bool InsRef = true;
    QString Table;
    // Field 0, 1, ... up to the first whose name line is blank.
    QList<TImportFieldLine> Fields;

    // A flag counts as set unless its value is exactly "0"; numbers are trimmed
    // integers (0 when empty or invalid).
    static TImportDefinition Parse(const QString &text);
    // The lines in the order written, joined with CR LF.
    QString Text() const;
    // The value of a key in a definition text ("" when missing).
    static QString Value(const QString &text, const QString &key);
};

// Definition files (".ifn") hold the text in code page 1253; they are read whole
// and replaced whole. Reading gives false when the file cannot be read.
bool ReadImportDefinitionFile(const QString &path, QString &text);
bool WriteImportDefinitionFile(const QString &path, const QString &text);
