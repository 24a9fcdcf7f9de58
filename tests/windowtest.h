// What every window test shares: a main that gives the test the program's own
// style and font, and reading a saved file back.
#pragma once

#include "application.h"

#include <QApplication>
#include <QFile>
#include <QTest>

// The windows are tested with the look the program starts with, so that
// places, fits and pixels are the ones users see.
#define TARVELLE_WINDOW_TEST_MAIN(TestClass)                                                       \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QApplication application(argc, argv);                                                      \
        ConfigureApplication(application);                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// The file's bytes, or a text that no saved file can equal.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toLocal8Bit() + ">";
    return file.readAll();
}
