// Writes the demo course into a folder that then stands for drive C:.
// Usage: make_demo_drive <folder>
#include "demo/demodrive.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: make_demo_drive <folder>\n";
        return 2;
    }
    QString error;
    if (!demo::writeDemoDrive(args[1], &error)) {
        err << "make_demo_drive: " << error << '\n';
        return 1;
    }
    return 0;
}
