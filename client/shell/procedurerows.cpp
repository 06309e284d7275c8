/*
 * Calls a stored procedure through the session and turns the reply into one map per row. Rows that
 * arrive as maps are kept as they are. Rows that arrive as value arrays are keyed by the name of
 * the column at the same index.
 */
#include "procedurerows.h"

#include "message.h"
#include "tdmkelvoclient.h"

#include <QCborArray>

#include <stdexcept>

QList<QCborMap> RunProcedureRows(TdmKelvoClient *session, const QString &name, const QCborMap &params)
{
    QCborMap result;
    QString error;
    if (!session->Request(Message::kOpProcedure, name, params, &result, &error))
        throw std::runtime_error((name + QStringLiteral(" : ") + error).toStdString());
    const QCborArray columns = result.value(QStringLiteral("columns")).toArray();
    QList<QCborMap> rows;
    for (const QCborValue &value : result.value(QStringLiteral("rows")).toArray()) {
        if (value.isMap()) {
            rows.append(value.toMap());
            continue;
        }
        // Rows as value arrays in the order of the column list.
        const QCborArray values = value.toArray();
        QCborMap row;
        // Extra values or extra columns are dropped: three columns and two values give a map of
        // two entries.
        for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i)
            row.insert(columns.at(i).toMap().value(QStringLiteral("name")).toString(), values.at(i));
        rows.append(row);
    }
    return rows;
}
