// The Qt tests run real widgets in this process on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // No session bus unless a test starts its own.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
