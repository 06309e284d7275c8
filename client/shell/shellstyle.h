#pragma once

#include <QColor>
#include <QFont>

// The colours and the font every screen shares.
namespace ShellStyle {

inline const QColor kTitlePanel{0xB7, 0xB7, 0xFF};     // as designed
inline const QColor kPreparedPanel{0xDD, 0xDD, 0xFF};  // what PrepareScreen turns it into
inline const QColor kEditFrame{0x80, 0x80, 0x80};
inline const QColor kEditFocus{0xFF, 0xFF, 0x80};
inline const QColor kEditFocusRed{0xFF, 0x00, 0x00};
inline const QColor kEditBackground{Qt::white};
inline const QColor kAlternateRow{0xE6, 0xE6, 0xE6};
inline const QColor kSelectedRow{0x88, 0xC4, 0xFF};

// Maps Arial onto Liberation Sans (metric-compatible) where Arial itself is missing.
void InstallArialSubstitute();

// Arial in the given size; the substitute is installed first.
QFont ArialFont(int pointSize = 9, bool bold = false);

} // namespace ShellStyle
