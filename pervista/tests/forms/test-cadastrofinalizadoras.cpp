// The payment-type editor on screen: its states, the checks before saving,
// the record it writes (codes, flags, BIN), reusing a deleted code, flagging
// one as deleted, and publishing on closing.
#include "pervista/CadastroFinalizadoras.h"

#include "pervista/tests/forms/EditoresTeste.h"
#include "platform/vcl/Edit.h"
#include "testing/limites/LimiteTamanhoArquivo.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// A record is 35 characters and CR LF: code (3), description padded to 20, type (2), change flag T
// or N, voucher flag E or N, BIN (6), and the type once more. Here "001", "Dinheiro" with 12
// blanks, "01", "T", "N", "000000", "01".
const QByteArray kDinheiro = "001Dinheiro            01TN00000001\r\n";
const QByteArray kCheque = "002Cheque              02NN00000002\r\n";

class CadastroFinalizadorasTest : public EditoresTeste
{
protected:
    void SetUp() override
    {
        EditoresTeste::SetUp();
        // Built once the base class has prepared the folders and the scrambler tables. No
        // payment-type table exists yet: tests that need one write it afterwards, so they rely on
        // the form reading it when a button is clicked.
        form = std::make_unique<TCadastro_Finalizadoras>();
        mostra(*form);
        codigo = controle<vcl::Edit>(*form, "edtCodigo");
        descricao = controle<vcl::Edit>(*form, "edtDescricao");
        bin = controle<vcl::Edit>(*form, "edtBIN");
        tipo = controle<QComboBox>(*form, "cbTipoFinalizadora");
        selecao = controle<QComboBox>(*form, "cbFinalizadoras");
        troco = controle<QCheckBox>(*form, "chkTroco");
        contraVale = controle<QCheckBox>(*form, "chkContraVale");
    }

    QString tabela() const { return gravacao() + u"FIN.Cnf"_s; }

    // The names come out in the order of this list, not in the order of the screen, and expected
    // lists must follow it.
    QStringList habilitados() const
    {
        QStringList nomes;
        for (const char *c : { "edtCodigo", "edtDescricao", "cbTipoFinalizadora", "chkTroco", "chkContraVale",
                 "edtBIN", "ColorButton3", "ColoridoConfSP", "ColorButton2", "cbFinalizadoras",
                 "ColorButton1", "Fechar" })
            if (form->findChild<QWidget *>(QLatin1String(c))->isEnabled())
                nomes << QLatin1String(c);
        return nomes;
    }

    struct Entrada
    {
        QString codigo, descricao;
        // The index in the list of types, not the code: 6 is "11=Vale Refeição", 9 is "99=Outros",
        // and -1 leaves the type unchosen.
        int tipo;
        bool troco, contraVale;
        QString bin;
    };
    static Entrada entrada(const QString &codigo, const QString &descricao, int tipo, bool troco = false,
        bool contraVale = false, const QString &bin = {})
    {
        return { codigo, descricao, tipo, troco, contraVale, bin };
    }

    // "NOVO", the fields typed (the code and the BIN left so that their zero
    // fill runs), "Gravar Registro" answered with `sim`.
    void cadastra(const Entrada &e, bool sim = true)
    {
        clica(*form, "ColorButton3");
        codigo->setFocus();
        digita(codigo, e.codigo);
        descricao->setFocus();
        digita(descricao, e.descricao);
        bin->setFocus();
        bin->clear(); // the form keeps the last BIN typed
        digita(bin, e.bin);
        // Leaving the BIN field is what fills it with zeros, so the focus moves away before
        // saving.
        codigo->setFocus();
        tipo->setCurrentIndex(e.tipo);
        troco->setChecked(e.troco);
        contraVale->setChecked(e.contraVale);
        // The answer has to be waiting before the click, because the question is asked and
        // answered while the click is handled.
        dialogs.confirmAnswers = { sim };
        clica(*form, "ColoridoConfSP");
    }

    void exclui(const QString &entrada, bool sim = true)
    {
        clica(*form, "ColorButton2");
        // findText matches the whole text by default, so the entry must carry the blanks that pad
        // the description to 20 characters; otherwise it returns -1 and nothing is selected.
        selecao->setCurrentIndex(selecao->findText(entrada));
        dialogs.confirmAnswers = { sim };
        clica(*form, "ColorButton1");
    }

    std::unique_ptr<TCadastro_Finalizadoras> form;
    // These point to children of the form, which owns them; they are valid only as long as it
    // lives.
    vcl::Edit *codigo = nullptr;
    vcl::Edit *descricao = nullptr;
    vcl::Edit *bin = nullptr;
    QComboBox *tipo = nullptr;
    QComboBox *selecao = nullptr;
    QCheckBox *troco = nullptr;
    QCheckBox *contraVale = nullptr;
};

// The idle state: only new, list and close can be clicked. Saving, deleting and declining a
// deletion are all expected to lead back to it.
const QStringList kOcioso = { u"ColorButton3"_s, u"ColorButton2"_s, u"Fechar"_s };

TEST_F(CadastroFinalizadorasTest, ControlsAndStates)
{
    EXPECT_EQ(form->windowTitle(), u"Cadastro de Modalidades de Pagamento - Finalizadoras"_s);
    EXPECT_EQ(form->size(), QSize(692, 379));
    EXPECT_EQ(controle<QLabel>(*form, "lblCodigo")->text(), u"Código da Finalizadora"_s);
    EXPECT_EQ(controle<QLabel>(*form, "CodigoBin")->text(), u"Código BIN"_s);
    EXPECT_EQ(troco->text(), u"Permite Troco"_s);
    EXPECT_EQ(contraVale->text(), u"Emite Contra Vale"_s);
    QStringList tipos;
    for (int i = 0; i < tipo->count(); ++i)
        tipos << tipo->itemText(i);
    EXPECT_EQ(tipos,
        (QStringList { u"01=Dinheiro"_s, u"02=Cheque"_s, u"03=Cartão de Crédito"_s, u"04=Cartão de Débito"_s,
            u"05=Crédito Loja"_s, u"10=Vale Alimentação"_s, u"11=Vale Refeição"_s, u"12=Vale Presente"_s,
            u"13=Vale Combustível"_s, u"99=Outros"_s }));
    EXPECT_EQ(tipo->currentIndex(), -1);
    EXPECT_EQ(habilitados(), kOcioso);

    clica(*form, "ColorButton3");
    // While a record is being entered, the button that started it is disabled, and the list of
    // records and its delete button remain so.
    EXPECT_EQ(habilitados(),
        (QStringList { u"edtCodigo"_s, u"edtDescricao"_s, u"cbTipoFinalizadora"_s, u"chkTroco"_s,
            u"chkContraVale"_s, u"edtBIN"_s, u"ColoridoConfSP"_s, u"ColorButton2"_s, u"Fechar"_s }));
    EXPECT_TRUE(codigo->hasFocus());
    // The code and BIN are zero-filled when left; the description takes capitals.
    digita(codigo, u"7"_s);
    descricao->setFocus();
    EXPECT_EQ(codigo->text(), u"007"_s);
    // The small letters become capitals, but "ç" and "ã" are dropped rather than replaced by plain
    // letters: "vale ção" leaves "VALE O".
    digita(descricao, u"vale ção"_s);
    EXPECT_EQ(descricao->text(), u"VALE O"_s);
    bin->setFocus();
    digita(bin, u"45"_s);
    codigo->setFocus();
    EXPECT_EQ(bin->text(), u"000045"_s);
}

TEST_F(CadastroFinalizadorasTest, TheFirstSaveCreatesTheTableWithCashAndCheque)
{
    cadastra(entrada(u"3"_s, u"vale refeicao"_s, 6, true, false, u"123"_s));
    EXPECT_EQ(dialogs.texts(), QStringList { u"Confirma Gravação do 11=Vale Refeição"_s });
    // From the fields: "3" becomes "003", type index 6 gives "11", change allowed gives "T", no
    // voucher gives "N", BIN "123" becomes "000123", and "11" closes the record. Cash and cheque
    // come first although nobody entered them.
    const QByteArray esperada = kDinheiro + kCheque + "003VALE REFEICAO       11TN00012311\r\n";
    EXPECT_EQ(le(tabela()), esperada);
    EXPECT_EQ(le(leitura() + u"FIN.Cnf"_s), esperada) << "published for reading at once";
    EXPECT_EQ(habilitados(), kOcioso);

    // A second one is appended, not yet copied; an empty BIN is six zeros and
    // the voucher flag is character 27.
    cadastra(entrada(u"004"_s, u"CARTAO"_s, 2, false, true, QString()));
    const QByteArray duas = esperada + "004CARTAO              03NE00000003\r\n";
    EXPECT_EQ(le(tabela()), duas);
    // Adding to an existing table leaves the copy in Leitura as it was, with three records against
    // four.
    EXPECT_EQ(le(leitura() + u"FIN.Cnf"_s), esperada);
    EXPECT_TRUE(codigo->text().isEmpty());
    EXPECT_TRUE(descricao->text().isEmpty());
    EXPECT_EQ(tipo->currentIndex(), -1);
    EXPECT_EQ(habilitados(), kOcioso);

    // The same code again is refused.
    dialogs.clear();
    cadastra(entrada(u"3"_s, u"OUTRO VALE"_s, 7));
    // The confirmation is the first dialog and the refusal the second: the duplicate is looked for
    // only after the user has said yes.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].text, u"Finalizadora já Cadastrada, Altere o Código "_s);
    EXPECT_EQ(dialogs.shown[1].caption, u"Alterar Código Finalizadora"_s);
    EXPECT_EQ(le(tabela()), duas);
    EXPECT_EQ(habilitados(), kOcioso);
}

TEST_F(CadastroFinalizadorasTest, ChecksBeforeSaving)
{
    const QString caption = u"Código da Finalizadora"_s;
    struct Caso
    {
        const char *nome;
        Entrada dados;
        QString texto, titulo;
        const char *foco;
    } const casos[] = {
        { "no code", entrada(QString(), u"VALE"_s, 1), u"Informe um Código para Finalizadora"_s, caption,
            "edtCodigo" },
        { "code 000", entrada(u"000"_s, u"VALE"_s, 1), u"Informe um Código para Finalizadora"_s, caption,
            "edtCodigo" },
        { "cash", entrada(u"1"_s, u"VALE"_s, 1), u"001 é Fixo para Dinheiro"_s, caption, "edtCodigo" },
        { "cheque", entrada(u"002"_s, u"VALE"_s, 1), u"002 é Fixo para Cheque"_s, caption, "edtCodigo" },
        { "two letters", entrada(u"005"_s, u" AB "_s, 1), u"Informe com pelo Menos 3 Letras"_s,
            u"Descrição Finalizadora"_s, nullptr },
        { "no type", entrada(u"005"_s, u"ABC"_s, -1), u"Informe o Tipo de Finalizadora"_s,
            u"Relação com NFCe"_s, "cbTipoFinalizadora" },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        // A refused record leaves the form in entry, where the new button is disabled; going back
        // to the idle state lets the next case click it.
        form->Padrao();
        cadastra(c.dados);
        // A single dialog shows that the check stopped the save before the confirmation was asked.
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].text, c.texto);
        EXPECT_EQ(dialogs.shown[0].caption, c.titulo);
        if (c.foco) {
            EXPECT_TRUE(form->findChild<QWidget *>(QLatin1String(c.foco))->hasFocus());
        }
    }
    // No to the confirmation; then the write folder is gone.
    dialogs.clear();
    form->Padrao();
    cadastra(entrada(u"005"_s, u"ABC"_s, 9), false);
    EXPECT_EQ(dialogs.texts(), QStringList { u"Confirma Gravação do 99=Outros"_s });
    EXPECT_TRUE(codigo->hasFocus());
    // The folder disappears while the form is open, so the save itself has to notice it. The
    // confirmation still comes first, and the warning second.
    ASSERT_TRUE(QDir(gravacao()).removeRecursively());
    dialogs.clear();
    form->Padrao();
    cadastra(entrada(u"005"_s, u"ABC"_s, 9));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(
        dialogs.shown[1].text, u"CUIDADO: Pasta não Ativa "_s + gravacao() + u" Recorra a Configuração"_s);
    EXPECT_EQ(dialogs.shown[1].caption, u"ARQUIVO NÃO PODE SER GRAVADO"_s);
    // The save must not create the missing folder again, nor leave anything in Leitura.
    EXPECT_FALSE(QFile::exists(gravacao()));
    EXPECT_TRUE(nomes(leitura()).isEmpty());
}

TEST_F(CadastroFinalizadorasTest, ADeletedCodeIsFlaggedAndItsRecordReused)
{
    const QByteArray vale = "003VALE REFEICAO       11TN00012311\r\n";
    const QByteArray cartao = "004CARTAO              03NE00000003\r\n";
    grava(tabela(), kDinheiro + kCheque + vale + cartao);

    // Listing offers the live records; deleting flags character 35.
    clica(*form, "ColorButton2");
    QStringList entradas;
    for (int i = 0; i < selecao->count(); ++i)
        entradas << selecao->itemText(i);
    EXPECT_EQ(entradas,
        (QStringList { u"001 Dinheiro            "_s, u"002 Cheque              "_s,
            u"003 VALE REFEICAO       "_s, u"004 CARTAO              "_s }));
    EXPECT_EQ(habilitados(),
        (QStringList {
            u"ColorButton3"_s, u"ColorButton2"_s, u"cbFinalizadoras"_s, u"ColorButton1"_s, u"Fechar"_s }));
    exclui(u"003 VALE REFEICAO       "_s);
    EXPECT_EQ(dialogs.texts(),
        (QStringList {
            u"Confirma a Exclusão de 003 VALE REFEICAO       "_s, u"Registro Excluído com Sucesso"_s }));
    EXPECT_EQ(dialogs.shown[1].caption, u"Exclusão de Registro"_s);
    // The flag replaces the last digit of the repeated type, so "11" ends as "1N". The length
    // stays the same, and the type can still be read at characters 24 and 25.
    const QByteArray apagado = "003VALE REFEICAO       11TN0001231N\r\n";
    EXPECT_EQ(le(tabela()), kDinheiro + kCheque + apagado + cartao);
    EXPECT_EQ(habilitados(), kOcioso);
    clica(*form, "ColorButton2");
    EXPECT_EQ(selecao->findText(u"003 VALE REFEICAO       "_s), -1) << "a deleted record is not offered";

    // A new 003 takes the flagged record's place: the table keeps its four lines.
    dialogs.clear();
    cadastra(entrada(u"003"_s, u"VALE PRESENTE"_s, 7, false, false, u"9"_s));
    // The whole record is rewritten in its old place, before 004: type index 7 gives "12", BIN "9"
    // becomes "000009", and the closing "12" removes the deletion flag.
    EXPECT_EQ(le(tabela()), kDinheiro + kCheque + "003VALE PRESENTE       12NN00000912\r\n" + cartao);
    EXPECT_EQ(le(leitura() + u"FIN.Cnf"_s), le(tabela())) << "published for reading at once";
    EXPECT_TRUE(codigo->text().isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList { u"Confirma Gravação do 12=Vale Presente"_s });
}

TEST_F(CadastroFinalizadorasTest, ARecordThatDoesNotReachTheTableIsNotReportedAsSaved)
{
    grava(tabela(), kDinheiro + kCheque);
    {
        // The two records take 74 bytes, so a third would end at 111. With the limit at 80, its
        // first 6 bytes would still fit, which is how a piece of a record could be left behind.
        // The limit ends with this block, before the results are examined.
        LimiteTamanhoArquivo limite(80); // as on a full disk: 37 bytes more do not fit
        ASSERT_TRUE(limite.ativo());
        cadastra(entrada(u"003"_s, u"VALE"_s, 6));
    }
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(dialogs.shown[1].text.startsWith(u"ERR"_s)) << qPrintable(dialogs.shown[1].text);
    EXPECT_EQ(dialogs.shown[1].caption, QString());
    EXPECT_EQ(le(tabela()), kDinheiro + kCheque) << "no piece of a record is left in the table";
    EXPECT_EQ(codigo->text(), u"003"_s) << "the fields stay for another try";
}

TEST_F(CadastroFinalizadorasTest, CashAndChequeAreNeverDeleted)
{
    const QByteArray antes = kDinheiro + kCheque;
    grava(tabela(), antes);
    for (const QString &entrada : { u"001 Dinheiro            "_s, u"002 Cheque              "_s }) {
        dialogs.clear();
        exclui(entrada);
        // Both fixed records are offered in the list and the question is asked as for any other;
        // the refusal comes after the yes.
        ASSERT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(dialogs.shown[1].text, u"CUIDADO: 001 Dinheiro e 002 Cheque não podem ser excluídos"_s);
        EXPECT_EQ(dialogs.shown[1].caption, u"EXCLUSÃO NÃO PERMITIDA"_s);
    }
    // No deletes nothing either.
    grava(tabela(), antes + "003VALE                11TN00000011\r\n");
    dialogs.clear();
    exclui(u"003 VALE                "_s, false);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(le(tabela()), antes + "003VALE                11TN00000011\r\n");
    EXPECT_EQ(habilitados(), kOcioso);
}

TEST_F(CadastroFinalizadorasTest, ClosingPublishesOnlyATableThatArrived)
{
    grava(gravacao() + u"PDV.Cnf"_s, "001\r\n002\r\n");
    grava(tabela(), kDinheiro + kCheque);
    // An old request already waits for terminal 001. Closing must replace it, not add to it, so
    // the file is later expected to hold just one line with the fixed clock's time.
    grava(leitura() + u"FIN-Caixa.001"_s, "01/01/2026-00:00:00-001\r\n");
    clica(*form, "Fechar");
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // One request for each terminal listed in PDV.Cnf, next to the copied table.
    EXPECT_EQ(nomes(leitura()), (QStringList { u"FIN-Caixa.001"_s, u"FIN-Caixa.002"_s, u"FIN.Cnf"_s }));
    EXPECT_EQ(le(leitura() + u"FIN.Cnf"_s), kDinheiro + kCheque);
    EXPECT_EQ(le(leitura() + u"FIN-Caixa.001"_s), pedido("001"));

    // Without a table to copy: the failure is told once and the terminals are
    // not told of a change.
    QFile::remove(tabela());
    // A second form, because publishing happens on closing and the first one is already closed.
    TCadastro_Finalizadoras outro;
    mostra(outro);
    outro.close();
    EXPECT_EQ(
        dialogs.texts(), QStringList { u"ATENÇÃO: Erro na Geração de Tabela Finalizadoras p/ Leitura"_s });
    EXPECT_EQ(dialogs.shown[0].caption, u"CUIDADO: Não consegui mover Arquivo de Finalizadoras"_s);
    // The request files from the first closing are expected to be gone as well, so no terminal is
    // sent to look for a change.
    EXPECT_EQ(nomes(leitura()), QStringList { u"FIN.Cnf"_s });
    EXPECT_EQ(le(leitura() + u"FIN.Cnf"_s), kDinheiro + kCheque) << "the terminals keep the old table";
}

} // namespace
