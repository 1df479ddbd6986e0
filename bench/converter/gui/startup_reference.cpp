// ambrel-startup-reference: the least a Qt program does before a window of
// the converter's size is on the screen (the start-up benchmark's yardstick).
// Reports through the same probe as ambrel.
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "converter/gui/startup_probe.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    morvane::converter::gui::InstallStartupProbe(application);
    QWidget window;
    window.setObjectName("frmMain");
    window.setFixedSize(614, 411);
    window.show();
    return application.exec();
}
