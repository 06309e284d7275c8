#pragma once

#include "fielddef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class ClientDataSet;

// One field of a dataset's current row (or of the row being edited), looked up by name.
// Null reads as empty text, 0 or false. A field that does not exist is not valid: it reads as
// null and refuses writes.
class DataField
{
public:
    DataField(ClientDataSet *dataSet, int index) : m_dataSet(dataSet), m_index(index) {}

    bool isValid() const;
    int index() const { return m_index; }
    QString name() const;
    FieldType type() const;
    int size() const;

    bool isNull() const;
    QVariant value() const;          // typed, null QVariant when null
    QString asString() const;        // date-times as "dd-mm-yyyy" (with the time when it has one)
    qint32 asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    double asDateTime() const;       // day number
    QDateTime asQDateTime() const;   // invalid when null

    // Only while the dataset is being edited or inserted; false with the dataset's lastError().
    bool setValue(const QVariant &value);
    bool clear();

private:
    ClientDataSet *m_dataSet;
    int m_index;
};
