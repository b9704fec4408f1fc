// Pervista's main menu: its pictures, what each one opens, the start-up that
// every other form relies on, and clearing Gerenciador's event log.
#include "pervista/TelaEstatistica.h"

#include "foundation/FuncEmbaralhador.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/TextFile.h"
#include "platform/vcl/ClickableImage.h"
#include "posfiles/Finalizadoras.h"
#include "posfiles/RegistrosProvisorios.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/dialogs/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Lets gtest print a QString as text in failure messages. It is found through the namespace of its
// argument, which is the global one, so it cannot move into the unnamed namespace below.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Which form units are part of this build (the menu opens those); the
// foundation's forms always are.
bool disponivel(const char *unit)
{
    // The list is split at the commas and compared name by name, so a unit whose name is part of
    // another's is not taken for it. Blanks around a name would make it a different name.
    return qstrcmp(unit, "foundation") == 0
        || QString::fromLatin1(PERVISTA_UNIDADES).split(u',').contains(QLatin1String(unit));
}

// Runs the action and closes every modal window it opens, naming their classes.
QStringList modaisAbertos(const std::function<void()> &action)
{
    // A modal form keeps the action from returning, so it has to be closed from inside: the timer
    // still runs in the form's own event loop, and every 5 ms closes the modal window it finds.
    // The class name is taken before the closing. With no modal window the list stays empty.
    QStringList classes;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            classes << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    timer.start();
    action();
    return classes;
}

class MenuTest : public ServidorTemporario
{
protected:
    // The menu reads the configuration in its constructor, so the file has to be there first. For
    // the same reason each test builds its own menu and the fixture holds none.
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        escreveConfiguracao({ u"[SERVIDORLOCAL]"_s, u"Leitura="_s + leitura(), u"Gravacao="_s + gravacao() });
    }

    // Writes the whole file anew: a test that wants another setting has to repeat the folder lines
    // too.
    void escreveConfiguracao(const QStringList &linhas)
    {
        ASSERT_TRUE(rtl::writeTextLines(raiz() + u"Config_Corvane.Ini"_s, linhas));
    }

    QString logGerenciador() const { return raiz() + u"Log_Gerenciador.Log"_s; }

    // Records messages and questions without showing them; a question takes its answer from
    // confirmAnswers. As a member it is in place before a test builds its menu, so messages from
    // start-up are caught too.
    RecordingDialogs dialogs;
};

// Finds labels as well as pictures, since both are of this class: a label has its picture's name
// followed by "Rotulo" and 1 or 2. The result is null when there is no such child, which the first
// test uses to see whether a second label exists.
vcl::ClickableImage *figura(QWidget &menu, const QString &nome)
{
    return menu.findChild<vcl::ClickableImage *>(nome);
}

TEST_F(MenuTest, WindowPicturesHintsAndLabels)
{
    TMenu_Estatistica menu;
    menu.show();
    EXPECT_EQ(menu.windowTitle(), u" Gerenciador de Consultas Corvane PDV - Ver. 1.000.017"_s);
    EXPECT_EQ(menu.size(), QSize(753, 469));

    // The labels are one or two lines of text, listed from the top.
    struct Caso
    {
        const char *nome;
        QString dica;
        QStringList rotulos;
    };
    const Caso casos[] = {
        { "imgEstatisticas", u"Resumo por PDV"_s, { u"Checa/Conf."_s, u"Movimento"_s } },
        { "img2", u"Consulta Log Eventos Gerenciador"_s, { u"Consulta Log"_s, u"de Eventos"_s } },
        { "img7", u"Cancelamentos por PDV"_s, { u"Cancelamentos"_s } },
        { "img6", u"Movimento Financeiro por Caixa"_s, { u"Consulta  Movto."_s, u"Financeiro"_s } },
        { "img8", u"Movimento Operadores"_s, { u"Consulta"_s, u"Operadores"_s } },
        { "img5", u"Consulta Log Eventos por PDV"_s, { u"Consulta Log"_s, u"dos PDVs"_s } },
        { "imgConsultaPDVs", u"Resumo por PDV"_s, { u"Movimento"_s, u"Todos os PDVs"_s } },
        { "imgConsultaNFCe", u"Consulta NFCe"_s, { u"Consulta"_s, u"NFCe"_s } },
        { "imgPermissoes", u"Permissões de Acesso"_s, { u"Configura"_s, u"Permissões"_s } },
        { "imgXMLs", u"Compacta NFCe XML Vendas"_s, { u"Compacta XML"_s, u"para Contabilidade"_s } },
        { "img9", u"Consulta Z - Encerramento"_s, { u"Consulta  Z"_s, u"Encerramentos"_s } },
        { "imgPDV", u"Cadastro de PDVs"_s, { u"Cadastro"_s, u"PDVs"_s } },
        { "img3", u"Limpa Log Eventos do Gerenciador"_s, { u"Limpar Log"_s } },
        { "imgOperadores", u"Cadastro de Operadores"_s, { u"Cadastro"_s, u"Operadores"_s } },
        { "imgFinalizadoras", u"Cadastro de Finalizadoras"_s, { u"Cadastro"_s, u"Finalizadoras"_s } },
        { "imgEAN", u"Consulta Log Eventos por PDV"_s, { u"Imprime Cód."_s, u"Operadores"_s } },
        { "imgConf", QString(), { u"Configuração"_s } },
        { "img4", u"Retorna Tela Inicial"_s, { u"SAIR"_s } },
    };
    // Each picture is compared with the one before it, so the table has to stay in screen order.
    // Pictures in one row need exactly the same top; the hidden imgXMLs keeps its place in the
    // order.
    QRect anterior;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString nome = QLatin1String(c.nome);
        vcl::ClickableImage *img = figura(menu, nome);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->toolTip(), c.dica);
        EXPECT_FALSE(img->pixmap().isNull()) << "every picture is a resource of the program";
        EXPECT_TRUE(img->hasScaledContents());
        const bool visivel = nome != u"imgXMLs"_s;
        EXPECT_EQ(img->isVisible(), visivel);
        // Left to right, top to bottom.
        const QRect r = img->geometry();
        EXPECT_TRUE(r.top() > anterior.top() || (r.top() == anterior.top() && r.left() > anterior.left()));
        anterior = r;

        // Collects the labels that exist and compares the whole list, so a missing second line and
        // one too many both fail.
        QStringList rotulos;
        for (int i = 1; i <= 2; ++i) {
            if (auto *rotulo = figura(menu, nome + u"Rotulo"_s + QString::number(i))) {
                rotulos << rotulo->text();
                EXPECT_EQ(rotulo->isVisible(), visivel);
                EXPECT_GT(rotulo->geometry().top(), r.bottom()) << "under its picture";
            }
        }
        EXPECT_EQ(rotulos, c.rotulos);
    }
    // The background is not in the table above, as it has neither hint nor labels to check there.
    // It covers the whole window of 753 by 469.
    auto *fundo = figura(menu, u"imgFundo"_s);
    ASSERT_NE(fundo, nullptr);
    EXPECT_EQ(fundo->geometry(), QRect(0, 0, 753, 469));
    EXPECT_FALSE(fundo->pixmap().isNull());
}

TEST_F(MenuTest, EachPictureOpensItsFormOrSaysItIsNotThereYet)
{
    TMenu_Estatistica menu;
    menu.show();
    struct Caso
    {
        const char *nome;
        const char *unidade; // nullptr: a form not wired into the menu yet
        const char *classe;
        QString caption;
    };
    // The caption is the one used for the notice when a unit is not built in. It equals the
    // picture's hint except for imgConf, which has no hint but does have a caption.
    const Caso casos[] = {
        { "imgEstatisticas", "ResumoPDV", "TResumo_PDV", u"Resumo por PDV"_s },
        { "img2", "foundation", "TLog_Eventos", u"Consulta Log Eventos Gerenciador"_s },
        { "img7", "LogCancelamentos", "TLog_Cancelamentos", u"Cancelamentos por PDV"_s },
        { "img6", "FlashCaixa", "TFlash_Caixa", u"Movimento Financeiro por Caixa"_s },
        { "img8", "ConsultaOperador", "TConsulta_Operador", u"Movimento Operadores"_s },
        { "img5", "LogPDV", "TLog_PDV", u"Consulta Log Eventos por PDV"_s },
        { "imgConsultaPDVs", "ConsultaMovimento", "TConsulta_Movimento", u"Resumo por PDV"_s },
        { "imgConsultaNFCe", "ConsultaNFCe", "TConsulta_NFCe", u"Consulta NFCe"_s },
        { "imgPermissoes", "TelaParametros", "TTela_Parametros", u"Permissões de Acesso"_s },
        { "img9", "ConsultaZ", "TConsulta_Z", u"Consulta Z - Encerramento"_s },
        { "imgPDV", "ParametrizaPDV", "TParametriza_PDV", u"Cadastro de PDVs"_s },
        { "imgOperadores", "CadastroOperadores", "TCadastro_Operadores", u"Cadastro de Operadores"_s },
        { "imgEAN", "CodigoBarras", "TCodigo_Barras", u"Consulta Log Eventos por PDV"_s },
        { "imgConf", "foundation", "TParametriza_NFCe", u"Configuração"_s },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        vcl::ClickableImage *img = figura(menu, QLatin1String(c.nome));
        ASSERT_NE(img, nullptr);
        // The click does not return while a form is open, so it runs inside the helper that closes
        // the form.
        const QStringList abertos = modaisAbertos([&] { QTest::mouseClick(img, Qt::LeftButton); });
        if (c.unidade && disponivel(c.unidade)) {
            EXPECT_EQ(abertos, QStringList { QLatin1String(c.classe) });
            // A form that was closed but kept as a child of the menu would still be found here,
            // and each further opening would add one more.
            EXPECT_TRUE(menu.findChildren<QDialog *>().isEmpty()) << "the form is released on return";
        } else {
            EXPECT_TRUE(abertos.isEmpty());
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.shown[0].text, TMenu_Estatistica::NaoDisponivel);
            EXPECT_EQ(dialogs.shown[0].caption, c.caption);
        }
        EXPECT_TRUE(menu.isVisible());
    }

    // The payment-type editor is restricted; the hidden XML picture does nothing.
    dialogs.clear();
    EXPECT_TRUE(modaisAbertos([&] {
        QTest::mouseClick(figura(menu, u"imgFinalizadoras"_s), Qt::LeftButton);
    }).isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, u"Rotina Restrita"_s);
    EXPECT_EQ(dialogs.shown[0].caption, QString());
    dialogs.clear();
    // The picture is hidden and cannot be clicked, so its handler is called directly.
    EXPECT_TRUE(modaisAbertos([&] { menu.imgXMLsClick(); }).isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MenuTest, PermissionLabelsOpenTheEditorOnClickAndOnDoubleClick)
{
    TMenu_Estatistica menu;
    menu.show();
    // What one opening of the permission editor shows: its form, or the notice.
    const bool aberto = disponivel("TelaParametros");
    // Counts openings in either build: by the class of the closed windows when the editor is part
    // of it, otherwise by the notices shown. The expectations below are thus the same for both.
    auto aberturas = [&](const std::function<void()> &action) {
        dialogs.clear();
        const QStringList abertos = modaisAbertos(action);
        return aberto ? int(abertos.count(u"TTela_Parametros"_s))
                      : int(dialogs.texts().count(TMenu_Estatistica::NaoDisponivel));
    };
    vcl::ClickableImage *configura = figura(menu, u"imgPermissoesRotulo1"_s);
    vcl::ClickableImage *permissoes = figura(menu, u"imgPermissoesRotulo2"_s);
    ASSERT_EQ(configura->text(), u"Configura"_s);
    ASSERT_EQ(permissoes->text(), u"Permissões"_s);

    EXPECT_EQ(aberturas([&] { QTest::mouseClick(configura, Qt::LeftButton); }), 1);
    EXPECT_EQ(aberturas([&] { QTest::mouseClick(permissoes, Qt::LeftButton); }), 0);
    // A single click on this label opens nothing, as the check above shows, so the one opening
    // counted here comes from the double click.
    EXPECT_EQ(aberturas([&] {
        QTest::mouseClick(permissoes, Qt::LeftButton);
        QTest::mouseDClick(permissoes, Qt::LeftButton);
        QTest::mouseRelease(permissoes, Qt::LeftButton);
    }),
        1);
    // The other labels are no buttons.
    EXPECT_EQ(aberturas([&] { QTest::mouseClick(figura(menu, u"img5Rotulo1"_s), Qt::LeftButton); }), 0);
}

TEST_F(MenuTest, StartUpLoadsConfigurationPaymentTypesAndScramblerTables)
{
    // These are globals that an earlier test in the same process may have filled. Emptying them
    // first shows that the 103 and the 44 checked below come from this start-up.
    Public_Registro_Cupons = 0;
    TFuncGerais::pTabelaSn.clear();
    grava(leitura() + u"FIN.Cnf"_s,
        "001Dinheiro            01TN00000000\r\n002Vale Refeicao       02NN00000000\r\n");
    {
        // The block ends the first menu before the second start-up, which has to load the
        // configuration again after the closing has dropped it.
        TMenu_Estatistica menu;
        ASSERT_NE(ClObjetoIni, nullptr);
        EXPECT_EQ(ClObjetoIni->Gravacao, gravacao());
        EXPECT_EQ(ClObjetoIni->Leitura, leitura());
        EXPECT_EQ(Public_Registro_Cupons, 103);
        EXPECT_EQ(TFuncGerais::pTabelaSn.size(), 44);
        EXPECT_EQ(Public_QtdFinalizadoras, 2) << "Fin.Cnf read from Leitura, its name matched without case";
        // The second record is found under 2, so the entries count from 1. It is kept as the full
        // line without its line end.
        EXPECT_EQ(Public_VetFin.value(2), u"002Vale Refeicao       02NN00000000"_s);
        EXPECT_TRUE(dialogs.shown.isEmpty()) << "start-up shows nothing of its own";

        // Closing the menu drops the configuration and leaves the program.
        menu.show();
        QTest::mouseClick(figura(menu, u"img4"_s), Qt::LeftButton);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(ClObjetoIni, nullptr);
    }

    // No Fin.Cnf: the built-in table.
    QFile::remove(leitura() + u"FIN.Cnf"_s);
    TMenu_Estatistica menu;
    // The two records read by the first menu must not remain: the table is replaced by the five
    // built-in entries.
    EXPECT_EQ(Public_VetFin, Finalizadoras::TabelaPadrao());
    EXPECT_EQ(Public_QtdFinalizadoras, 5);
}

TEST_F(MenuTest, ARefusedConfigurationIsToldAndTheMenuStillOpens)
{
    // The folders come before the refused value, which is why they are already loaded when it is
    // met. The value 40 is what this test relies on to be refused.
    escreveConfiguracao({ u"[SERVIDORLOCAL]"_s, u"Leitura="_s + leitura(), u"Gravacao="_s + gravacao(),
        u"[NFCe]"_s, u"UF_Destino=40"_s });
    TMenu_Estatistica menu;
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Shown::Information);
    EXPECT_FALSE(dialogs.shown[0].text.isEmpty());
    ASSERT_NE(ClObjetoIni, nullptr);
    EXPECT_EQ(ClObjetoIni->Gravacao, gravacao()) << "the values read before the refusal stay";
    // The steps after the configuration still run: the same two results as in a start-up without a
    // refusal.
    EXPECT_EQ(Public_Registro_Cupons, 103);
    EXPECT_EQ(TFuncGerais::pTabelaSn.size(), 44);
}

TEST_F(MenuTest, ClearingTheEventLog)
{
    TMenu_Estatistica menu;
    menu.show();
    const QString caption = u"Arquivo de Log de Eventos Gerenciador"_s;
    const QString aviso = u"Log de Eventos do Gerenciador será Limpo"_s;
    const QString pergunta = u"Deseja Realmente Limpar o Log Eventos Gerenciador ?"_s;
    // Clears the recorded dialogs, prepares one answer and clicks the picture. The dialogs stay
    // recorded afterwards, so a caller can also look at their captions and kinds by position.
    auto limpa = [&](bool sim) {
        dialogs.clear();
        dialogs.confirmAnswers = { sim };
        QTest::mouseClick(figura(menu, u"img3"_s), Qt::LeftButton);
        return dialogs.texts();
    };

    // No keeps the log.
    grava(logGerenciador(), "01/08/2024 10:00:00 linha\r\n");
    EXPECT_EQ(limpa(false), (QStringList { aviso, pergunta }));
    EXPECT_TRUE(QFile::exists(logGerenciador()));
    EXPECT_EQ(dialogs.shown[0].caption, caption);
    EXPECT_EQ(dialogs.shown[1].kind, RecordingDialogs::Shown::Confirm);
    EXPECT_EQ(dialogs.shown[1].caption, u"Confirmação"_s);

    // Yes deletes it, found whatever the case of its name, and says so.
    QFile::rename(logGerenciador(), raiz() + u"LOG_GERENCIADOR.LOG"_s);
    // Three dialogs in order: the notice, the question and then the success message, which comes
    // only when a file was really deleted. With no log, the last check below, the same yes ends
    // after the question.
    EXPECT_EQ(limpa(true), (QStringList { aviso, pergunta, u"Log de Eventos do Gerenciador FOI LIMPO"_s }));
    EXPECT_EQ(dialogs.shown[2].caption, caption);
    EXPECT_FALSE(QFile::exists(raiz() + u"LOG_GERENCIADOR.LOG"_s));

    // Nothing to clear: nothing more is shown.
    EXPECT_EQ(limpa(true), (QStringList { aviso, pergunta }));
}

TEST_F(MenuTest, ALogThatCannotBeDeletedIsNotReportedAsCleared)
{
    TMenu_Estatistica menu;
    // Calls the handler directly, since this menu is never shown. The three dialogs are the
    // notice, the question and the failure message. A failed assertion leaves only this lambda, so
    // the test goes on to its clean-up.
    auto limpaSemConseguir = [&] {
        dialogs.clear();
        dialogs.confirmAnswers = { true };
        menu.img3Click();
        ASSERT_EQ(dialogs.shown.size(), 3);
        EXPECT_EQ(dialogs.shown[2].text, u"Não Foi Possível Limpar o Log de Eventos do Gerenciador"_s);
        EXPECT_EQ(dialogs.shown[2].caption, u"Arquivo de Log de Eventos Gerenciador"_s);
    };

    {
        SCOPED_TRACE("the log's name taken by a folder with files in it, which stops root too");
        const QString pasta = raiz() + u"LOG_GERENCIADOR.LOG"_s;
        // A folder that is not empty cannot be deleted as a file, whatever the user's rights. Its
        // name differs in case from the usual one and is still the one the menu finds.
        ASSERT_TRUE(QDir().mkpath(pasta));
        grava(pasta + u"/linhas.txt"_s, "linha\r\n");
        limpaSemConseguir();
        EXPECT_TRUE(QFile::exists(pasta + u"/linhas.txt"_s));
        // The name has to be free again, since the second part puts a real log file in this
        // folder.
        ASSERT_TRUE(QDir(pasta).removeRecursively());
    }

    if (geteuid() == 0)
        return; // root writes any folder
    SCOPED_TRACE("a folder the user may not write");
    grava(logGerenciador(), "linha\r\n");
    // Deleting a file needs write permission on its folder, not on the file itself, so the log is
    // left as it is and only the folder is closed to writing.
    QFile::setPermissions(raiz(), QFile::ReadOwner | QFile::ExeOwner);
    limpaSemConseguir();
    // Given back before the last check, so that the temporary folder can be removed when the test
    // ends.
    QFile::setPermissions(raiz(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QFile::exists(logGerenciador()));
}

} // namespace
