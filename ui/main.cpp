#include "application.h"
#include "platformchoice.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ChoosePlatform(argc, argv);
    QApplication application(argc, argv);
    StartLoader(application);
    return application.exec();
}
