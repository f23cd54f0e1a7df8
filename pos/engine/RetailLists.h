#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// The engine's singly linked list of pointers. It owns its nodes, never the data.
class TList final
{
public:
    TList() = default;
    ~TList();
    TList(const TList &) = delete;
    TList &operator=(const TList &) = delete;

    void Add(void *data);
    // Unlinks the node at index (0-based); the data is not freed.
    void Delete(qint16 index);
    void Clear();
    qint16 Count() const { return m_count; }
    // Data of node index; nullptr past the end. Walks from the first node.
    void *ItemAt(qint16 index) const;

private:
    struct Node
    {
        void *data;
        Node *next;
    };
    qint16 m_count = 0;
    Node *m_first = nullptr;
    Node *m_last = nullptr;
};

// The engine's singly linked list of texts of at most 255 characters; Add keeps a copy.
class TStrList final
{
public:
    TStrList() = default;
    ~TStrList();
    TStrList(const TStrList &) = delete;
    TStrList &operator=(const TStrList &) = delete;

    void Add(const QString &text);
    void Clear();
    qint32 Count() const { return m_count; }
    // Text of node index (0-based); empty past the end.
    QString Get(qint32 index) const;

private:
    struct Node
    {
        QString text;
        Node *next;
    };
    Node *m_first = nullptr;
    Node *m_last = nullptr;
    qint32 m_count = 0;
};

// Fixed-size records kept in blocks, so that a record never moves while the list lives.
class TBinList
{
public:
    TBinList(qint16 recordSize, qint16 perBlock);
    virtual ~TBinList();
    TBinList(const TBinList &) = delete;
    TBinList &operator=(const TBinList &) = delete;

    // Copies one record to slot Count(); blocks left by an earlier, longer filling are reused.
    void Add(const void *record);
    qint32 Count() const { return m_count; }
    // Forgets the records; the blocks stay for the next filling.
    void Reset() { m_count = 0; }
    // Address of record index inside its block; nullptr when its block does not exist.
    void *Get(qint32 index) const;

private:
    qint16 m_recordSize;
    qint16 m_perBlock;
    TList m_blocks;
    qint32 m_count = 0;
};
