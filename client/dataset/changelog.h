#pragma once

#include "fielddef.h"

#include <QList>
#include <QVariant>

// The pending changes of a dataset, in the order the rows were first changed: what an apply
// sends. Values are aligned with `fields`; date-times are day numbers.
struct RowChange
{
    enum class Kind { Insert, Modify, Delete };
    Kind kind = Kind::Insert;
    quint32 rowId = 0;          // the dataset's id of the row, to hand server values back
    QVariantList original;      // Modify and Delete: the row as the server last gave it
    QVariantList current;       // Insert and Modify: the row as it is now
    QList<int> changedFields;   // Modify: the fields whose value differs from the original
};

struct ChangeLog
{
    QList<FieldDef> fields;
    QList<int> keyFields;       // indexes into fields
    QList<RowChange> changes;

    bool isEmpty() const { return changes.isEmpty(); }
    // The key values of a change: from the original row, or the current one for an insert.
    QVariantList keyOf(const RowChange &change) const
    {
        const QVariantList &row = change.kind == RowChange::Kind::Insert ? change.current : change.original;
        QVariantList key;
        for (int f : keyFields)
            key.append(row.value(f));
        return key;
    }
};
