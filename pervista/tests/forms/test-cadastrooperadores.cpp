// The operator editor on screen: its states, typing the name, saving with the
// automatic or a typed password, reusing an inactive record, deleting by
// rewriting the table, and publishing on closing, with the exact bytes of the
// table and of the change requests.
#include "pervista/CadastroOperadores.h"

#include "pervista/tests/forms/EditoresTeste.h"
#include "platform/vcl/Edit.h"
#include "testing/limites/LimiteTamanhoArquivo.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// A plain operator record: fifteen "0", password, function, name, status.
QString registro(const QString &senha, QChar funcao, const QString &nome, QChar status = u'A')
{
    // 15 + 13 + 1 + 30 + 1 = 60 characters, given a thirteen-digit password and a name of at most
    // 30. Neither is cut or checked here, so a longer value would shift the fields after it. With
    // its line end a record takes 62 bytes in the table, the figure behind the size limits used
    // further down.
    return QString(15, u'0') + senha + funcao + nome.leftJustified(30, u' ') + status;
}

// Each test gets its own form, already shown, on top of the folders and recorded dialogs of the
// base fixture. The tests drive it through its controls and judge it by the dialogs it raised, the
// controls left enabled and the bytes in the two folders.
class CadastroOperadoresTest : public EditoresTeste
{
protected:
    void SetUp() override
    {
        EditoresTeste::SetUp();
        form = std::make_unique<TCadastro_Operadores>();
        mostra(*form);
        // These pointers are borrowed from the form, which owns its controls, so they hold as long
        // as `form` is not replaced. A test that opens a second form has to look up that form's
        // controls itself.
        nome = controle<vcl::Edit>(*form, "edtNomeSP");
        senha = controle<vcl::Edit>(*form, "edtSenhaSP");
        funcao = controle<QComboBox>(*form, "cbbFuncao");
        selecao = controle<QComboBox>(*form, "cbSelecao");
    }

    QString tabela() const { return gravacao() + u"OpeSup.Cnf"_s; }

    // Which of the form's controls are enabled, in a fixed order.
    QStringList habilitados() const
    {
        // The result follows the order of this list, not that of the screen, so expected lists
        // must be written in the same order. Each name must exist in the form, because the control
        // found is used without a check.
        QStringList nomes;
        for (const char *c : { "edtNomeSP", "cbbFuncao", "edtSenhaSP", "ColorButton3", "ColoridoConfSP",
                 "cbSelecao", "ColorButton2", "ColorButton1", "Fechar" })
            if (form->findChild<QWidget *>(QLatin1String(c))->isEnabled())
                nomes << QLatin1String(c);
        return nomes;
    }

    // "NOVO", the name typed key by key, the function, "Gravar Registro"
    // confirmed; with a password, Enter in the name field first and No to
    // keeping the automatic one.
    void cadastra(const QString &texto, int indiceFuncao = 0, const QString *digitada = nullptr)
    {
        // The form must be idle here, since "NOVO" is what opens the name field. A successful save
        // leaves it idle again, which is why tests can call this several times in a row.
        clica(*form, "ColorButton3");
        digita(nome, texto);
        // The pointer decides, not the text: a pointer to an empty string still takes the
        // typed-password path and leaves the field blank, while a null pointer keeps the automatic
        // password.
        if (digitada) {
            dialogs.confirmAnswers = { false };
            QTest::keyClick(nome, Qt::Key_Return);
            QTest::keyClicks(senha, *digitada);
        }
        funcao->setCurrentIndex(indiceFuncao);
        // Set after the password question has been answered, so that this Yes goes to the
        // confirmation of the save.
        dialogs.confirmAnswers = { true };
        clica(*form, "ColoridoConfSP");
    }

    // Reads the table afresh on each click, so a test may rewrite or remove the file and list
    // again on the same form.
    void lista() { clica(*form, "ColorButton2"); }

    std::unique_ptr<TCadastro_Operadores> form;
    vcl::Edit *nome = nullptr;
    vcl::Edit *senha = nullptr;
    QComboBox *funcao = nullptr;
    QComboBox *selecao = nullptr;
};

// The idle state: on opening, after a save, after a deletion whether confirmed or refused, and
// when there is nobody to list. The names stand in the order used by habilitados().
const QStringList kOcioso = { u"ColorButton3"_s, u"ColorButton2"_s, u"Fechar"_s };

TEST_F(CadastroOperadoresTest, ControlsAndStates)
{
    EXPECT_EQ(form->windowTitle(), u"Cadastro Operadores /Supervisores / Manutenção"_s);
    EXPECT_EQ(form->size(), QSize(627, 337));
    struct
    {
        const char *nome;
        QString texto;
    } const textos[] = {
        { "lblTitulo", u"Nome do Operador/Supervisor/Técnico"_s },
        { "lblFunc", u"Função"_s },
        { "lblSenha", u"Senha"_s },
        { "lblSubTit", u"Operadores/Sup/Técnicos para Seleção de Exclusão"_s },
    };
    for (const auto &t : textos)
        EXPECT_EQ(controle<QLabel>(*form, t.nome)->text(), t.texto);
    const struct
    {
        const char *nome;
        QString texto;
    } botoes[] = { { "ColorButton3", u"NOVO"_s }, { "ColorButton2", u"Seleciona p/Excluir"_s },
        { "ColorButton1", u"Excluir Registro"_s }, { "ColoridoConfSP", u"Gravar Registro"_s },
        { "Fechar", u"Fechar"_s } };
    for (const auto &b : botoes)
        EXPECT_EQ(controle<QAbstractButton>(*form, b.nome)->text(), b.texto);
    QStringList itens;
    for (int i = 0; i < funcao->count(); ++i)
        itens << funcao->itemText(i);
    // The letter before the hyphen is the one stored in the record. The tests choose by index, so
    // the order counts: 0 saves O, 1 saves S, 2 saves G and 3 saves D.
    EXPECT_EQ(itens, (QStringList { u"O-Operador"_s, u"S-Supervisor"_s, u"G-Gerente"_s, u"D-Diretoria"_s }));
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    // The two limits equal the widths of the password and name fields in the record, so typed text
    // cannot overflow them.
    EXPECT_EQ(senha->typingLimit(), 13);
    EXPECT_EQ(nome->typingLimit(), 30);

    EXPECT_EQ(habilitados(), kOcioso);
    clica(*form, "ColorButton3");
    // The password field stays disabled after "NOVO": the automatic password holds until Enter in
    // the name field is answered with No.
    EXPECT_EQ(
        habilitados(), (QStringList { u"edtNomeSP"_s, u"cbbFuncao"_s, u"ColoridoConfSP"_s, u"Fechar"_s }));
    EXPECT_TRUE(nome->hasFocus());
}

TEST_F(CadastroOperadoresTest, TheNameTakesCapitalsAndEnterAsksAboutThePassword)
{
    clica(*form, "ColorButton3");
    // Accented letters are refused; so is the comma, which the master files'
    // alphabet cannot hold.
    digita(nome, u"joão d'ávila, 2-b.c"_s);
    // The apostrophe is dropped as well: "joão" loses its ã and gives JOO, "d'ávila," loses three
    // characters and gives DVILA. Spaces, digits, the hyphen and the full stop pass.
    EXPECT_EQ(nome->text(), u"JOO DVILA 2-B.C"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // No: the typed password, field enabled, cleared and focused.
    senha->setText(u"99"_s);
    dialogs.confirmAnswers = { false };
    QTest::keyClick(nome, Qt::Key_Return);
    ASSERT_EQ(dialogs.texts(), QStringList { u"Mantém Senha Automática Padrão ?"_s });
    EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Shown::Confirm);
    EXPECT_TRUE(senha->isEnabled());
    // The field held "99" before the question, so finding it empty shows that the No cleared it.
    EXPECT_TRUE(senha->text().isEmpty());
    EXPECT_TRUE(senha->hasFocus());

    // Yes: the automatic password, field disabled.
    nome->setFocus();
    dialogs.confirmAnswers = { true };
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_FALSE(senha->isEnabled());
}

TEST_F(CadastroOperadoresTest, SavesANewPersonWithTheAutomaticPassword)
{
    cadastra(u"maria da silva"_s, 1);
    EXPECT_EQ(dialogs.texts(), QStringList { u"Confirma Gravação do S-Supervisor"_s });
    // The password follows the fixed clock and ends in an EAN-13 check digit. For 261415091205 the
    // digits in odd places add up to 5 and those in even places to 31; 5 + 3 x 31 = 98, and 2 more
    // make 100, hence the final 2.
    const QString maria = registro(u"2614150912052"_s, u'S', u"MARIA DA SILVA"_s);
    EXPECT_EQ(le(tabela()), embaralhado({ maria }));
    EXPECT_EQ(le(leitura() + u"OpeSup.Cnf"_s), le(tabela())) << "published for reading at once";
    EXPECT_TRUE(nome->text().isEmpty());
    EXPECT_EQ(funcao->currentIndex(), 0);
    EXPECT_EQ(habilitados(), kOcioso);
    EXPECT_TRUE(form->findChild<QWidget *>(u"ColorButton3"_s)->hasFocus());

    // One second later another person: the second's digits and the check
    // digit differ.
    rtl::Clock::setFixed(agora.addSecs(1));
    cadastra(u"JOSE ROBERTO"_s, 3);
    // The new record goes after the first, which keeps its bytes. The seventh and eighth digits
    // went from 09 to 10, so the sum is now 6 + 3 x 22 = 72 and the check digit 8.
    EXPECT_EQ(le(tabela()), embaralhado({ maria, registro(u"2614151012058"_s, u'D', u"JOSE ROBERTO"_s) }));
}

TEST_F(CadastroOperadoresTest, ATypedPasswordIsFilledWithZerosToThirteenDigits)
{
    const QString curta = u"1234"_s;
    // Passed by address, so it counts as a typed password with nothing in it, and the record gets
    // thirteen zeros.
    const QString vazia;
    cadastra(u"ANA PAULA"_s, 0, &curta);
    cadastra(u"CARLOS SOUZA"_s, 2, &vazia);
    // The zeros go in front: 1234 gets nine of them. No check digit is worked out for a typed
    // password.
    EXPECT_EQ(le(tabela()),
        embaralhado({ registro(u"0000000001234"_s, u'O', u"ANA PAULA"_s),
            registro(u"0000000000000"_s, u'G', u"CARLOS SOUZA"_s) }));
}

TEST_F(CadastroOperadoresTest, RefusalsWriteNothing)
{
    const QByteArray ana = embaralhado({ registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s) });
    grava(tabela(), ana);

    // Four letters.
    clica(*form, "ColorButton3");
    QTest::keyClicks(nome, u"JOSE"_s);
    dialogs.confirmAnswers = { true };
    clica(*form, "ColoridoConfSP");
    // One dialog although a Yes was ready: the length is checked before the confirmation is asked.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, u"Informe o Nome com pelo Menos 5 Letras"_s);
    EXPECT_EQ(dialogs.shown[0].caption, u"Nome do Operador/Supervisor"_s);
    EXPECT_TRUE(nome->hasFocus());

    // No to the confirmation. The name came back selected: typing replaces it.
    dialogs.clear();
    EXPECT_EQ(nome->selectedText(), u"JOSE"_s);
    digita(nome, u"JOSE LUIZ"_s);
    dialogs.confirmAnswers = { false };
    clica(*form, "ColoridoConfSP");
    // The question quotes the function chosen in the combo box, not the name typed.
    EXPECT_EQ(dialogs.texts(), QStringList { u"Confirma Gravação do O-Operador"_s });
    EXPECT_TRUE(nome->hasFocus());

    // An active person of the same name, whatever the function.
    dialogs.clear();
    nome->setText(u"ANA PAULA"_s);
    // The record in the table has function O and the form now asks for G. The refusal shows that
    // the name alone is compared.
    funcao->setCurrentIndex(2);
    dialogs.confirmAnswers = { true };
    clica(*form, "ColoridoConfSP");
    // The confirmation comes first and the table is searched after it. Unlike the two refusals
    // above, this one clears the name and returns the form to idle.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].text, u"Usuário já Cadastrado, Altere o Nome p/ Nova Senha"_s);
    EXPECT_EQ(dialogs.shown[1].caption, u"Favor Alterar o Nome do Usuário"_s);
    EXPECT_TRUE(nome->text().isEmpty());
    EXPECT_EQ(habilitados(), kOcioso);

    // The write folder is gone.
    dialogs.clear();
    QFile::remove(tabela());
    ASSERT_TRUE(QDir(gravacao()).removeRecursively());
    cadastra(u"PEDRO ALVES"_s);
    ASSERT_EQ(dialogs.shown.size(), 2);
    // The message quotes the folder path just as configured, and the folder is not created again
    // by the attempt.
    EXPECT_EQ(
        dialogs.shown[1].text, u"CUIDADO: Pasta não Ativa "_s + gravacao() + u" Recorra a Configuração"_s);
    EXPECT_EQ(dialogs.shown[1].caption, u"ARQUIVO NÃO PODE SER GRAVADO"_s);
    EXPECT_FALSE(QFile::exists(gravacao()));
    // The read folder was left alone throughout, so its being empty covers all four refusals: a
    // save that went through would have put a copy of the table there.
    EXPECT_EQ(nomes(leitura()), QStringList());
}

TEST_F(CadastroOperadoresTest, AnInactivePersonGivesUpTheRecordInPlace)
{
    // Also when it is the first record of the file.
    const QString ana = registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s);
    grava(tabela(), embaralhado({ registro(u"3333333333333"_s, u'G', u"JOAO PEREIRA"_s, u'N'), ana }));
    cadastra(u"JOAO PEREIRA"_s, 1);
    // Password, function and status are all replaced: the threes, G and N become the clock's
    // password, S and A. The new record has the length of the old one, so the line after it keeps
    // its place.
    EXPECT_EQ(le(tabela()), embaralhado({ registro(u"2614150912052"_s, u'S', u"JOAO PEREIRA"_s), ana }));
    EXPECT_EQ(dialogs.texts(), QStringList { u"Confirma Gravação do S-Supervisor"_s });
}

TEST_F(CadastroOperadoresTest, ListsTheActivePeopleForDeletion)
{
    // Five records, one of them inactive, and a last line far too short to be a record. The short
    // line must neither add an entry nor raise a message.
    grava(tabela(),
        embaralhado({ registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s),
            registro(u"2222222222222"_s, u'S', u"BRUNO LIMA"_s),
            registro(u"3333333333333"_s, u'G', u"CARLA DIAS"_s, u'N'),
            registro(u"4444444444444"_s, u'D', u"DORA MAIA"_s),
            registro(u"5555555555555"_s, u'G', u"EVA NUNES"_s) })
            + "  1234567 \r\n");
    nome->setText(u"RESTO"_s);
    lista();
    QStringList entradas;
    for (int i = 0; i < selecao->count(); ++i)
        entradas << selecao->itemText(i);
    // Each label is filled with dots to the same width, so the names line up, and the name keeps
    // the trailing blanks of its field. CARLA DIAS is left out because her status is N.
    EXPECT_EQ(entradas,
        (QStringList { u"Operador..: ANA PAULA                     "_s,
            u"Supervisor: BRUNO LIMA                    "_s, u"Diretoria.: DORA MAIA                     "_s,
            u"Gerente...: EVA NUNES                     "_s }));
    EXPECT_EQ(selecao->currentIndex(), 0);
    EXPECT_TRUE(nome->text().isEmpty());
    // The selection list and "Excluir Registro" are enabled when there is somebody to choose. With
    // an empty list the form goes back to idle, as the two cases below show.
    EXPECT_EQ(habilitados(),
        (QStringList {
            u"ColorButton3"_s, u"cbSelecao"_s, u"ColorButton2"_s, u"ColorButton1"_s, u"Fechar"_s }));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A missing table is told with its name, and there is nobody to delete.
    QFile::remove(tabela());
    lista();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, u"ERRO de Acesso."_s + tabela());
    EXPECT_EQ(dialogs.shown[0].caption, QString());
    // The entries of the earlier listing must go too, or people from a table that no longer exists
    // could still be chosen.
    EXPECT_EQ(selecao->count(), 0);
    EXPECT_EQ(habilitados(), kOcioso);

    // Only inactive people: nobody to delete either.
    dialogs.clear();
    grava(tabela(), embaralhado({ registro(u"3333333333333"_s, u'G', u"CARLA DIAS"_s, u'N') }));
    lista();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(habilitados(), kOcioso);
}

TEST_F(CadastroOperadoresTest, DeletingRewritesTheTableWithoutThePerson)
{
    const QString ana = registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s);
    const QString bruno = registro(u"2222222222222"_s, u'S', u"BRUNO LIMA"_s);
    const QString carla = registro(u"3333333333333"_s, u'G', u"CARLA DIAS"_s);
    const QString inativo = registro(u"4444444444444"_s, u'O', u"DORA MAIA"_s, u'N');
    struct Caso
    {
        const char *nome;
        QStringList antes;
        int entrada; // in the selection list
        QStringList depois;
    } const casos[] = {
        { "the middle of three", { ana, bruno, carla }, 1, { ana, carla } },
        // The list skips the inactive line; the line removed is the person's.
        { "after an inactive line", { inativo, ana, bruno }, 0, { inativo, bruno } },
        { "the last of three", { ana, bruno, carla }, 2, { ana, bruno } },
    };
    // One form serves all the cases, so each starts by clearing the dialogs, writing its own table
    // and listing it again.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        grava(tabela(), embaralhado(c.antes));
        lista();
        selecao->setCurrentIndex(c.entrada);
        // Taken before the click, because the deletion fills the list again and the current text
        // would then be another person's.
        const QString escolhida = selecao->currentText();
        dialogs.confirmAnswers = { true };
        clica(*form, "ColorButton1");
        EXPECT_EQ(le(tabela()), embaralhado(c.depois));
        ASSERT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(dialogs.shown[0].text, u"Confirma a Exclusão de "_s + escolhida);
        EXPECT_EQ(dialogs.shown[1].text, u"Registro Excluído com Sucesso"_s);
        EXPECT_EQ(dialogs.shown[1].caption, u"Exclusão de Registro"_s);
        // The list is compared with the lines left less the inactive one, which has no entry: 2 -
        // 0 = 2 in the first and last cases, 2 - 1 = 1 in the middle one.
        EXPECT_EQ(selecao->count(), int(c.depois.size()) - (c.antes.contains(inativo) ? 1 : 0))
            << "listed again";
        EXPECT_EQ(habilitados(), kOcioso);
    }

    // No keeps everyone.
    dialogs.clear();
    grava(tabela(), embaralhado({ ana, bruno }));
    lista();
    dialogs.confirmAnswers = { false };
    clica(*form, "ColorButton1");
    EXPECT_EQ(le(tabela()), embaralhado({ ana, bruno }));
    EXPECT_EQ(habilitados(), kOcioso);
    // Guards the next check: an empty listing means something only if there is a path to list.
    EXPECT_FALSE(leitura().isEmpty());
    EXPECT_EQ(nomes(leitura()), QStringList()) << "deleting publishes nothing by itself";
}

TEST_F(CadastroOperadoresTest, AFailedRewriteLosesNobody)
{
    const QStringList tres = { registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s),
        registro(u"2222222222222"_s, u'S', u"BRUNO LIMA"_s),
        registro(u"3333333333333"_s, u'G', u"CARLA DIAS"_s) };
    // Written before the limit is set, because these 186 bytes would not fit under it either.
    grava(tabela(), embaralhado(tres));
    lista();
    selecao->setCurrentIndex(0);
    dialogs.clear();
    dialogs.confirmAnswers = { true };

    // No file may grow past 100 bytes: the two lines kept (124 bytes) cannot
    // be written, as on a full disk.
    {
        LimiteTamanhoArquivo limite(100);
        // Without a working limit the deletion would succeed, and the checks below would fail for
        // a reason that has nothing to do with the form.
        ASSERT_TRUE(limite.ativo());
        clica(*form, "ColorButton1");
    }

    // All three lines must be there byte for byte, including the one whose deletion was confirmed:
    // the old table may be given up only once the new one is complete.
    EXPECT_EQ(le(tabela()), embaralhado(tres));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].text, u"ERR.Erro de Acesso."_s + tabela());
    EXPECT_EQ(dialogs.shown[1].caption, QString());
    EXPECT_EQ(nomes(gravacao()), QStringList { u"OpeSup.Cnf"_s }) << "no temporary file left behind";
    EXPECT_EQ(habilitados(), kOcioso);
}

TEST_F(CadastroOperadoresTest, ARecordThatDoesNotReachTheTableIsNotReportedAsSaved)
{
    const QByteArray ana = embaralhado({ registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s) });
    grava(tabela(), ana);
    {
        LimiteTamanhoArquivo limite(100); // as on a full disk: 62 bytes more do not fit
        ASSERT_TRUE(limite.ativo());
        cadastra(u"BRUNO LIMA"_s);
    }
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(dialogs.shown[1].text.startsWith(u"ERR.Erro de Acesso."_s))
        << qPrintable(dialogs.shown[1].text);
    EXPECT_EQ(dialogs.shown[1].caption, QString());
    // The table holds 62 bytes, so 38 of the new 62 would still fit under the limit. A write cut
    // short there must be undone, or the next record would follow a broken line.
    EXPECT_EQ(le(tabela()), ana) << "no piece of a record is left in the table";
    EXPECT_EQ(nome->text(), u"BRUNO LIMA"_s) << "the name stays for another try";
    // The copy for reading follows a successful write; after a failed one nothing is published.
    EXPECT_TRUE(nomes(leitura()).isEmpty());
}

TEST_F(CadastroOperadoresTest, DeletingTheLastPersonPublishesAnEmptyTable)
{
    grava(gravacao() + u"PDV.Cnf"_s, "001\r\n002\r\n");
    grava(tabela(), embaralhado({ registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s) }));
    // The copy for reading starts out with the person in it, so finding it empty after closing
    // shows that closing replaced it.
    grava(leitura() + u"OpeSup.Cnf"_s, le(tabela()));
    lista();
    dialogs.confirmAnswers = { true };
    clica(*form, "ColorButton1");
    EXPECT_EQ(le(tabela()), QByteArray()) << "an empty table, not none";
    EXPECT_EQ(selecao->count(), 0);

    // Closing tells the terminals: the deleted person can no longer sign in.
    dialogs.clear();
    clica(*form, "Fechar");
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(le(leitura() + u"OpeSup.Cnf"_s), QByteArray());
    // One request for each line of PDV.Cnf, with the terminal's number as the file extension.
    EXPECT_EQ(le(leitura() + u"OPE-Caixa.001"_s), pedido("001"));
    EXPECT_EQ(le(leitura() + u"OPE-Caixa.002"_s), pedido("002"));
}

TEST_F(CadastroOperadoresTest, ClosingPublishesTheTableOnlyWhenItsCopyArrives)
{
    grava(gravacao() + u"PDV.Cnf"_s, "001\r\n003\r\n");
    cadastra(u"ANA PAULA"_s);
    // Closes the window without the "Fechar" button: publishing belongs to the closing itself, not
    // to the button.
    form->close();
    // The requests follow the terminal list, not a running count: 001 and 003 are listed, so there
    // is no file for 002.
    EXPECT_EQ(nomes(leitura()), (QStringList { u"OPE-Caixa.001"_s, u"OPE-Caixa.003"_s, u"OpeSup.Cnf"_s }));
    EXPECT_EQ(le(leitura() + u"OpeSup.Cnf"_s), le(tabela()));
    EXPECT_EQ(le(leitura() + u"OPE-Caixa.003"_s), pedido("003"));

    // Without the read folder: the save and the closing both say the copy
    // failed, and no request is written.
    ASSERT_TRUE(QDir(leitura()).removeRecursively());
    TCadastro_Operadores outro;
    mostra(outro);
    // Drops whatever was recorded earlier, so that the exact list below holds just what this save
    // and this closing say.
    dialogs.clear();
    clica(outro, "ColorButton3");
    QTest::keyClicks(outro.findChild<vcl::Edit *>(u"edtNomeSP"_s), u"BRUNO LIMA"_s);
    dialogs.confirmAnswers = { true };
    clica(outro, "ColoridoConfSP");
    outro.close();
    const QString falha = u"ATENÇÃO: Erro na Geração de Tabela Operadores p/ Leitura"_s;
    // The failure is told twice, once by the save and once by the closing. The confirmation stands
    // first, so the captions of the failures start at index 1.
    EXPECT_EQ(dialogs.texts(), (QStringList { u"Confirma Gravação do O-Operador"_s, falha, falha }));
    EXPECT_EQ(dialogs.shown[1].caption, u"CUIDADO: Não consegui mover Arquivo de Operadores"_s);
    EXPECT_FALSE(QFile::exists(leitura()));
}

} // namespace
