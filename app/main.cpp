#include <QApplication>

#include "application.h"
#include "frmtembrel.h"
#include "modtime.h"

int main(int argc, char** argv)
{
    modTime::BindCount();
    auto application = StartApplication(argc, argv);
    frmTembrel window;
    window.show();
    return application->exec();
}
