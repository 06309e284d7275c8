#pragma once

#include "changelog.h"
#include "columnstore.h"
#include "datafield.h"
#include "fielddef.h"
#include "filterexpression.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// The client's in-memory dataset: typed rows from the server, a cursor over the rows as shown
// (filtered by the client-side filter and ordered by the index), editing recorded in a change
// log for the apply, merging of rows the server pushes, and suspension of display updates.
// Every call that can fail returns false and leaves the reason in lastError(); a failed call
// changes nothing.
class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    // Structure and loading. Opening replaces rows, change log and cursor; the filter text
    // and index names stay and are compiled against the new fields.
    bool open(const ResultSet &result);
    bool open(const QList<FieldDef> &fields);   // open empty, rows follow with appendRow()
    // Bulk load: `rowAt` fills `values` (sized to the fields) with row `row`, or returns false
    // with an error. One buffer is reused for every row, so a large reply is not held twice.
    using RowSource = std::function<bool(qsizetype row, QVariantList *values, QString *error)>;
    bool open(const QList<FieldDef> &fields, qsizetype rowCount, const RowSource &rowAt);
    bool appendRow(const QVariantList &values); // loading: no change log, shown at once
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    const QList<FieldDef> &fields() const { return m_store.fields(); }
    int fieldIndex(const QString &name) const;   // without regard to case; -1 when missing
    DataField field(const QString &name);
    DataField field(int index) { return DataField(this, index); }
    // The key of the rows for pushed rows and the apply, e.g. "splid"; several with ";".
    bool setKeyFields(const QString &names);
    const QList<int> &keyFields() const { return m_keyFields; }

    // The cursor over the rows as shown.
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_current; }   // 0-based; -1 when there is no row
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void next();
    void prior();
    void last();
    bool moveTo(int row);
    quint32 currentRowId() const;   // 0 when there is no current row

    // Values of the current row (of the edit buffer while editing) and of any shown row.
    QVariant value(int field) const;
    QVariant valueAt(int row, int field) const;
    bool isNullAt(int row, int field) const;
    quint32 rowIdAt(int row) const;
    int rowOfId(quint32 rowId) const;   // shown position of a row, -1 when hidden or gone
    qsizetype rowBytes() const;         // memory held by the rows

    // Client-side filter and index.
    // A text that does not parse keeps the previous one. On a closed dataset the text is
    // checked when it opens, and opening fails when it does not fit the fields.
    bool setFilter(const QString &text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    bool setIndexFieldNames(const QString &names);   // "bidprice;bidamount", ascending
    QString indexFieldNames() const { return m_indexText; }

    // Moves to the first shown row whose field equals the value; texts may match as a prefix
    // (PartialKey) and without regard to case (CaseInsensitive).
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = {});

    // Editing the current row; posted changes go to the change log.
    bool insert();   // a new row before the current one
    bool append();   // a new row at the end
    bool edit();
    bool setValue(int field, const QVariant &value);
    bool post();
    void cancel();
    bool remove();   // deletes the current row

    bool hasChanges() const { return !m_log.empty(); }
    int changeCount() const { return int(m_log.size()); }
    ChangeLog changeLog() const;
    void mergeChangeLog();   // after a successful apply: the rows become unchanged
    void cancelUpdates();    // drops every pending change and restores the original rows
    // Copies values the server gave back (new keys, a re-read row) into a row in place
    // without marking it changed. Fields are named; missing ones are left as they are.
    bool setServerValues(quint32 rowId, const QStringList &names, const QVariantList &values);

    // Rows pushed by the server, values aligned with fields(): the row with the same key is
    // replaced, or the row is added; removeServerRow drops the row with that key. A row with
    // pending local changes is left alone (the apply will meet the server's version).
    bool mergeServerRow(const QVariantList &values);
    bool removeServerRow(const QVariantList &keyValues);

    // Display updates: while disabled nothing is signalled; enabling again signals one reset
    // when anything changed. Calls nest.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    QString lastError() const { return m_error; }

Q_SIGNALS:
    // Shown rows, in the pairs an item model needs: the "about to" signal comes while the
    // shown rows are still as they were. For a move, `to` counts as in beginMoveRows.
    void reset();                        // the shown rows changed wholesale
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void aboutToMoveRow(int from, int to);
    void rowMoved();
    void rowChanged(int row);            // values of one shown row changed
    void currentChanged(int row);

private:
    // Public calls that may move the cursor hold one of these: currentChanged goes out when
    // the outermost call is done, so a listener never sees the rows half updated.
    class Settle
    {
    public:
        explicit Settle(ClientDataSet *dataSet) : m_dataSet(dataSet) { ++dataSet->m_settleDepth; }
        ~Settle();
        Settle(const Settle &) = delete;
        Settle &operator=(const Settle &) = delete;

    private:
        ClientDataSet *m_dataSet;
    };

    enum class RowState : quint8 { Unchanged, Inserted, Modified };
    struct Record {
        int slot = -1;         // in the column store
        quint32 id = 0;
        RowState state = RowState::Unchanged;
    };
    struct LogEntry {
        quint32 id = 0;
        RowChange::Kind kind = RowChange::Kind::Insert;
        int original = -1;     // Modify, Delete: the slot holding the server's version
        int position = 0;      // Delete: where the row stood, to put it back on cancel
    };

    bool fail(const QString &message);
    bool checkNames(const QList<FieldDef> &fields, QList<int> *indexFields, QList<int> *keyFields);
    void install(ColumnStore store, const QList<int> &indexFields, const QList<int> &keyFields);
    void dropRows(State state);
    int currentSlot() const;
    int storageOf(quint32 id) const;
    int findByKey(const QVariantList &key) const;
    int slotAt(int row) const { return m_rows[size_t(m_view[size_t(row)])].slot; }

    // The shown rows (datasetview.cpp).
    void rebuildView(bool keepCurrent);
    bool lessInView(int a, int b) const;
    int viewPositionOf(int storage) const;
    int sortedPosition(int storage) const;
    void storageInserted(int storage);
    void storageRemoved(int storage);   // erases the stored row too
    void hideRow(int row);
    void rowUpdated(int storage);
    void setCurrent(int row);
    void notifyReset();
    void notifyAboutToInsert(int row);
    void notifyInserted(int row);
    void notifyAboutToRemove(int row);
    void notifyRemoved(int row);
    void notifyAboutToMove(int from, int to);
    void notifyMoved();
    void notifyChanged(int row);

    LogEntry *logEntry(quint32 id);
    void dropLogEntry(quint32 id);

    ColumnStore m_store;
    std::vector<Record> m_rows;     // in load order
    std::vector<int> m_view;        // shown rows: positions in m_rows
    QList<int> m_keyFields;
    QString m_keyText;
    quint32 m_nextId = 1;

    State m_state = State::Inactive;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;

    QString m_filterText;
    FilterExpression m_filter;
    bool m_filtered = false;
    QString m_indexText;
    QList<int> m_indexFields;

    QVariantList m_buffer;          // edit or insert buffer
    int m_insertAt = -1;            // storage position of a row being inserted
    quint32 m_editId = 0;           // the row being edited

    std::vector<LogEntry> m_log;    // in the order rows were first changed

    int m_disabled = 0;
    bool m_dirty = false;
    int m_settleDepth = 0;
    bool m_currentMoved = false;
    QString m_error;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ClientDataSet::LocateOptions)
