// Pervista's program block: the application, its title, and the main menu as
// its one form; closing the menu ends the program.
#include "pervista/TelaEstatistica.h"
#include "platform/vcl/GuardedApplication.h"
#include "platform/vcl/WidgetDialogs.h"

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    vcl::GuardedApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(u"Interface Fiscal"_s);
    vcl::installWidgetDialogs();

    Menu_Estatistica = new TMenu_Estatistica;
    Menu_Estatistica->setAttribute(Qt::WA_DeleteOnClose);
    Menu_Estatistica->show();
    return app.exec();
}
