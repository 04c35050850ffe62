#include <QApplication>

#include "application.h"
#include "frmtembrel.h"

int main(int argc, char** argv)
{
    auto application = StartApplication(argc, argv);
    frmTembrel window;
    window.show();
    return application->exec();
}
