/*
 * Reduces the system's decimal point to one char: ',' passes, a non-ASCII sign gives '.'.
 */
#include "platform/system_locale.h"

#include <QLocale>
#include <QString>

namespace kr3::platform {

char SystemLocaleDecimalSeparator() {
    const QString dp = QLocale::system().decimalPoint();
    if (dp.size() == 1 && dp[0].unicode() < 0x80) return static_cast<char>(dp[0].unicode());
    return '.';
}

}  // namespace kr3::platform
