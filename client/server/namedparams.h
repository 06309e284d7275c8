#pragma once

#include <QString>
#include <QVariantMap>

// Parameters of a dataset by name, found without regard to case; a name keeps the spelling
// it was first set with.
class NamedParams
{
public:
    void set(const QString &name, const QVariant &value)
    {
        for (auto it = m_values.begin(); it != m_values.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                it.value() = value;
                return;
            }
        }
        m_values.insert(name, value);
    }
    QVariant value(const QString &name) const
    {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return QVariant();
    }
    void clear() { m_values.clear(); }
    const QVariantMap &all() const { return m_values; }

private:
    QVariantMap m_values;
};
