/*
 * Supplies the shared Arial font, first mapping Arial to Liberation Sans once per process when the
 * font database has no family named Arial in any letter case.
 */
#include "shellstyle.h"

#include <QFontDatabase>

namespace ShellStyle {

void InstallArialSubstitute()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QString arial = QStringLiteral("Arial");
    if (!QFontDatabase::families().contains(arial, Qt::CaseInsensitive))
        QFont::insertSubstitution(arial, QStringLiteral("Liberation Sans"));
}

QFont ArialFont(int pointSize, bool bold)
{
    InstallArialSubstitute();
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(bold);
    return font;
}

} // namespace ShellStyle
