#include <QApplication>

#include "frmtembrel.h"
#include "toolkit.h"

int main(int argc, char** argv)
{
    auto application = StartApplication(argc, argv);
    frmTembrel window;
    window.show();
    return application->exec();
}
