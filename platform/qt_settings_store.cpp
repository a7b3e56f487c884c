/*
 * Keeps settings as text in QSettings, opened anew for each call, so the object holds no state. A
 * missing key gives nothing, a stored empty text an empty string.
 */
#include "platform/qt_settings_store.h"

#include <QSettings>

namespace kr3::platform {

std::optional<std::string> QtSettingsStore::value(const std::string& key) const {
    QSettings s(QStringLiteral("HZ"), QStringLiteral("KR3"));
    const QString k = QString::fromStdString(key);
    if (!s.contains(k)) return std::nullopt;
    return s.value(k).toString().toStdString();
}

void QtSettingsStore::setValue(const std::string& key, const std::string& value) {
    QSettings s(QStringLiteral("HZ"), QStringLiteral("KR3"));
    s.setValue(QString::fromStdString(key), QString::fromStdString(value));
    // Writes the value to permanent storage before returning.
    s.sync();
}

}  // namespace kr3::platform
