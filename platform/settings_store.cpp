/*
 * Keeps settings as text in two ways: in QSettings, opened anew for each call, or in a map that
 * lasts as long as its object. Both return nothing for a missing key.
 */
#include "platform/settings_store.h"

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
    s.sync();
}

std::optional<std::string> MemorySettingsStore::value(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemorySettingsStore::setValue(const std::string& key, const std::string& value) {
    values_[key] = value;
    // Counts every call, even one that stores the same value again.
    ++writes_;
}

}  // namespace kr3::platform
