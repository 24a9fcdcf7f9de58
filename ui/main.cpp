#include "application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    StartLoader(application);
    return application.exec();
}
