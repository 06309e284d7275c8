#pragma once

#include <QCborMap>
#include <QString>

// The named values of a login answer. Read by name: an absent or null integer or date-time
// reads as 0, an absent text as empty.
class LoginValues
{
public:
    LoginValues() = default;
    explicit LoginValues(const QCborMap &values) : m_values(values) {}

    int integer(const QString &name) const;
    double dateTime(const QString &name) const;
    QString text(const QString &name) const;
    const QCborMap &map() const { return m_values; }

private:
    QCborMap m_values;
};
