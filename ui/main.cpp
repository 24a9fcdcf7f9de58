#include "application.h"
#include "frmsplash.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    ConfigureApplication(application);
    auto *splash = new frmSplash;
    splash->show();
    return application.exec();
}
