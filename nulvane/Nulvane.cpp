// Nulvane: the NFC-e number-range invalidation program.
#include <memory>

#include "nulvane/frm_NFeInutilizacao.h"
#include "platform/vcl/GuardedApplication.h"
#include "platform/vcl/WidgetDialogs.h"

// Sets up the application and its dialogs, then shows the one form, which the unique_ptr owns and
// destroys before the application object.
int main(int argc, char **argv)
{
    vcl::GuardedApplication app(argc, argv);
    vcl::installWidgetDialogs();
    const auto form = std::make_unique<TfrmNFeInutilizacao>();
    frmNFeInutilizacao = form.get();
    form->show();
    return app.exec();
}
