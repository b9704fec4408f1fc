// The program block of Gerenciador: the application, the data module, the tray
// form, the message loop.
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>

#include "foundation/Data_Modulo1.h"
#include "gerenciador/ChaveApi.h"
#include "gerenciador/Icone.h"
#include "platform/vcl/GuardedApplication.h"
#include "platform/vcl/WidgetDialogs.h"
#include "platform/win/SessionEnd.h"

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], ChaveApi::kOpcao) == 0) {
        // No window and no cycle: the key goes into the configuration and the program ends.
        QCoreApplication app(argc, argv);
        return ChaveApi::Executa();
    }
    vcl::GuardedApplication app(argc, argv);
    // From here on a SIGTERM waits for the event loop instead of killing the
    // program in the middle of its start.
    const win::SessionEnd fimDaSessao([](int) {
        if (Tela_Gerenciador)
            Tela_Gerenciador->motor().PedeEncerramento();
    });
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Interface Fiscal"));
    // The window hides into the notification area; only the form's close ends the program.
    app.setQuitOnLastWindowClosed(false);
    // Without a display nobody could answer a box: the texts go to the
    // standard error and the program carries on.
    const QString plataforma = QGuiApplication::platformName();
    if (plataforma != QLatin1String("offscreen") && plataforma != QLatin1String("minimal"))
        vcl::installWidgetDialogs();

    DataModulo1 = new TDataModulo1;
    Tela_Gerenciador = new TTela_Gerenciador;
    int rc = 0;
    if (Tela_Gerenciador->FormCreate())
        rc = app.exec();
    delete Tela_Gerenciador;
    return rc;
}
