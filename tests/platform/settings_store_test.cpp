// The registry stand-in: the values the program keeps between runs.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/qt_settings_store.h"
#include "support/memory_settings_store.h"

namespace kr3::platform {
namespace {

TEST(QtSettingsStore, KeepsStringValuesUnderHzKr3) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // This must come before the store is built, because setPath does not affect QSettings objects
    // that already exist. The fresh directory is also why the first read below finds nothing.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());

    QtSettingsStore store;
    EXPECT_EQ(store.value(kComPortKey), std::nullopt);
    store.setValue(kComPortKey, "Com3");
    EXPECT_EQ(store.value(kComPortKey), std::optional<std::string>("Com3"));
    store.setValue("Ports/Com3", "/dev/ttyUSB0");
    // A second store object reads the value, so it cannot live only inside the first one.
    EXPECT_EQ(QtSettingsStore().value("Ports/Com3"), std::optional<std::string>("/dev/ttyUSB0"));
    store.setValue(kComPortKey, "");
    EXPECT_EQ(store.value(kComPortKey), std::optional<std::string>("")) << "an empty value is still a value";
#ifndef Q_OS_WIN
    // Outside Windows the native format is a file, which must be on disk while the store is still
    // alive.
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/HZ/KR3.conf"));
#endif
}

TEST(MemorySettingsStore, CountsWritesNotReads) {
    MemorySettingsStore store;
    EXPECT_EQ(store.value(kComPortKey), std::nullopt);
    store.setValue(kComPortKey, "Com5");
    store.setValue(kComPortKey, "Com6");
    EXPECT_EQ(store.value(kComPortKey), std::optional<std::string>("Com6"));
    EXPECT_EQ(store.writeCount(), 2);
    store.remove(kComPortKey);
    EXPECT_EQ(store.value(kComPortKey), std::nullopt);
    // Two writes to one key count as two; the removal adds nothing.
    EXPECT_EQ(store.writeCount(), 2);
}

}  // namespace
}  // namespace kr3::platform
