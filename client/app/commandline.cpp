#include "commandline.h"

#include <QCoreApplication>

CommandLine::CommandLine(const QStringList &arguments)
    : m_arguments(arguments)
{
    m_userIndex = firstNamed(QStringLiteral("USER"));
    m_passwordIndex = firstNamed(QStringLiteral("PASS"));
}

CommandLine CommandLine::fromApplication()
{
    return CommandLine(QCoreApplication::arguments().mid(1));
}

qsizetype CommandLine::firstNamed(const QString &word) const
{
    // Only the name part is searched, so a user name holding "pass" (or a password holding
    // "user") is not taken for the other argument.
    for (qsizetype i = 0; i < m_arguments.size(); ++i) {
        const QString &argument = m_arguments.at(i);
        const qsizetype eq = argument.indexOf(u'=');
        const QStringView name = eq < 0 ? QStringView(argument) : QStringView(argument).left(eq);
        if (name.contains(word, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString CommandLine::valueAt(qsizetype index) const
{
    if (index < 0)
        return {};
    const QString &argument = m_arguments.at(index);
    const qsizetype eq = argument.indexOf(u'=');
    return eq < 0 ? argument : argument.mid(eq + 1);
}

bool CommandLine::has(const QString &argument) const
{
    return m_arguments.contains(argument, Qt::CaseInsensitive);
}
