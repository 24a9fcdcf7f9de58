#include "application.h"
#include "frmsplash.h"
#include "platformchoice.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    ChoosePlatform(argc, argv);
    QApplication application(argc, argv);
    ConfigureApplication(application);
    auto *splash = new frmSplash;
    splash->show();
    QTimer::singleShot(0, &SetWindowIcon);
    return application.exec();
}
