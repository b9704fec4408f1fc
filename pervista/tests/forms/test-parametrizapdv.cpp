// The terminal list editor on screen: loading the list, adding, refusing a
// repeated or empty number, removing, and saving "PDV.Cnf".
#include "pervista/ParametrizaPDV.h"

#include "pervista/tests/forms/EditoresTeste.h"
#include "platform/vcl/Edit.h"
#include "testing/limites/LimiteTamanhoArquivo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

class ParametrizaPDVTest : public EditoresTeste
{
protected:
    QString lista() const { return gravacao() + u"PDV.Cnf"_s; }

    // The form reads the list as it opens, so the file has to be written, or the folder removed,
    // before this call. A second call builds the new form before the old one is released, and then
    // points both widget pointers at the new form.
    void abre()
    {
        form = std::make_unique<TParametriza_PDV>();
        mostra(*form);
        numero = controle<vcl::Edit>(*form, "edtPDV");
        caixas = controle<QListWidget>(*form, "LstCaixas");
    }

    // Reads the texts from the list widget in its own order, so comparing with this result checks
    // the order of the entries as well as their presence.
    QStringList entradas() const
    {
        QStringList e;
        for (int i = 0; i < caixas->count(); ++i)
            e << caixas->item(i)->text();
        return e;
    }

    // Types the number over what the field holds and presses the button,
    // which leaves the field first.
    void comNumero(const QString &texto, const char *botao)
    {
        // Selecting and deleting first is what makes an empty text work: nothing is typed for it,
        // and the earlier number would otherwise stay in the field.
        numero->setFocus();
        numero->selectAll();
        QTest::keyClick(numero, Qt::Key_Backspace);
        digita(numero, texto);
        clica(*form, botao);
    }

    // Owns the window and with it the two widgets below, which are valid only until the form is
    // replaced by the next abre().
    std::unique_ptr<TParametriza_PDV> form;
    vcl::Edit *numero = nullptr;
    QListWidget *caixas = nullptr;
};

TEST_F(ParametrizaPDVTest, LoadsTheListAsItIs)
{
    // 003 stands before 002 so that a list sorted on loading would be noticed.
    grava(lista(), "001\r\n003\r\n002\r\n");
    abre();
    EXPECT_EQ(form->windowTitle(), u" Tela de Parametrização de PDVs"_s);
    EXPECT_EQ(form->size(), QSize(422, 313));
    EXPECT_EQ(controle<QLabel>(*form, "lblCaixa")->text(), u"Nº Caixa"_s);
    EXPECT_EQ(controle<QAbstractButton>(*form, "Color_Inclui")->text(), u"Inclui Caixa"_s);
    EXPECT_EQ(controle<QAbstractButton>(*form, "ColorButton1")->text(), u"Exclui Caixa"_s);
    EXPECT_EQ(controle<QAbstractButton>(*form, "Color_Gravar")->text(), u"Grava Arquivo de PDV"_s);
    // The list takes no selection from the user; an entry is removed by typing its number in the
    // field, as the tests below do.
    EXPECT_FALSE(caixas->isEnabled());
    EXPECT_EQ(entradas(), (QStringList { u"001"_s, u"003"_s, u"002"_s })) << "in file order, unsorted";
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ParametrizaPDVTest, AddsRefusesAndRemoves)
{
    abre();
    EXPECT_TRUE(entradas().isEmpty());

    // 7 becomes 007 when the field is left.
    comNumero(u"7"_s, "Color_Inclui");
    EXPECT_EQ(numero->text(), u"007"_s);
    EXPECT_TRUE(numero->hasFocus());
    comNumero(u"12"_s, "Color_Inclui");
    EXPECT_EQ(entradas(), (QStringList { u"007"_s, u"012"_s }));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // "7" is refused as a repetition because it is filled up to 007 before it is compared with the
    // list. "0" counts as no number at all and gets the same message as an empty field.
    struct Caso
    {
        QString texto, mensagem;
    } const recusas[] = {
        { u"7"_s, u"PDV já Cadastrado"_s },
        { QString(), u"Informe o Número do PDV"_s },
        { u"0"_s, u"Informe o Número do PDV"_s },
    };
    for (const Caso &c : recusas) {
        dialogs.clear();
        comNumero(c.texto, "Color_Inclui");
        ASSERT_EQ(dialogs.shown.size(), 1) << qPrintable(c.texto);
        EXPECT_EQ(dialogs.shown[0].text, c.mensagem);
        EXPECT_EQ(dialogs.shown[0].caption, u"CADASTRAMENTO PDV"_s);
        EXPECT_TRUE(numero->hasFocus());
    }
    EXPECT_EQ(entradas(), (QStringList { u"007"_s, u"012"_s }));

    // A number not listed changes nothing; a listed one goes.
    comNumero(u"9"_s, "ColorButton1");
    EXPECT_EQ(entradas(), (QStringList { u"007"_s, u"012"_s }));
    comNumero(u"7"_s, "ColorButton1");
    EXPECT_EQ(entradas(), QStringList { u"012"_s });
    EXPECT_TRUE(numero->hasFocus());
}

TEST_F(ParametrizaPDVTest, SavingWritesTheListAndCloses)
{
    grava(lista(), "001\r\n002\r\n");
    abre();
    // From 001 and 002 this leaves 002 and 005 in the form while the file still holds the old
    // pair, so the two answers below can be told apart by the file alone.
    comNumero(u"5"_s, "Color_Inclui");
    comNumero(u"1"_s, "ColorButton1");

    // No keeps the file and the form.
    dialogs.confirmAnswers = { false };
    clica(*form, "Color_Gravar");
    EXPECT_EQ(dialogs.texts(), QStringList { u"Confirma Gravação"_s });
    EXPECT_EQ(le(lista()), "001\r\n002\r\n");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(numero->hasFocus());

    dialogs.confirmAnswers = { true };
    clica(*form, "Color_Gravar");
    EXPECT_EQ(le(lista()), "002\r\n005\r\n");
    EXPECT_FALSE(form->isVisible());
    // Looks at the whole folder, so a temporary or backup file left by the save would fail here.
    EXPECT_EQ(nomes(gravacao()), QStringList { u"PDV.Cnf"_s });
    EXPECT_TRUE(nomes(leitura()).isEmpty()) << "the list is never published";

    // An empty list leaves no list; closing otherwise leaves the file alone.
    abre();
    comNumero(u"2"_s, "ColorButton1");
    comNumero(u"5"_s, "ColorButton1");
    // Closing the window does not save: both numbers are gone from the form, yet the file still
    // lists them. The next abre() therefore starts again from 002 and 005.
    form->close();
    EXPECT_EQ(le(lista()), "002\r\n005\r\n");
    abre();
    comNumero(u"2"_s, "ColorButton1");
    comNumero(u"5"_s, "ColorButton1");
    dialogs.confirmAnswers = { true };
    clica(*form, "Color_Gravar");
    EXPECT_FALSE(QFile::exists(lista()));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ParametrizaPDVTest, AListThatCannotBeWrittenIsToldAndTheOldOneKept)
{
    grava(lista(), "001\r\n");
    abre();
    comNumero(u"2"_s, "Color_Inclui");
    comNumero(u"3"_s, "Color_Inclui");
    dialogs.confirmAnswers = { true };
    {
        // The new list takes 15 bytes, three lines of five, and does not fit in the limit of 8.
        // The limit ends with this block, before the file is read back.
        LimiteTamanhoArquivo limite(8); // as on a full disk
        ASSERT_TRUE(limite.ativo());
        clica(*form, "Color_Gravar");
    }
    // The first dialog is the question, answered with yes; the second is the error, with the path
    // of the list at the end of its text.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].text, u"ERR.Erro de Acesso."_s + lista());
    EXPECT_EQ(dialogs.shown[1].caption, QString());
    EXPECT_EQ(le(lista()), "001\r\n");
    EXPECT_TRUE(form->isVisible()) << "not closed as if saved";
}

TEST_F(ParametrizaPDVTest, WithoutTheWriteFolder)
{
    // The folder has to go before the form opens, since the first warning is given on opening.
    // Numbers can still be added after it; saving is what gets refused.
    ASSERT_TRUE(QDir(gravacao()).removeRecursively());
    abre();
    const QString aviso = u"CUIDADO: Pasta não Ativa "_s + gravacao() + u" Recorra a Configuração"_s;
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, aviso);
    EXPECT_EQ(dialogs.shown[0].caption, u"ARQUIVO NÃO PODE SER GRAVADO"_s);
    comNumero(u"3"_s, "Color_Inclui");
    dialogs.clear();
    dialogs.confirmAnswers = { true };
    clica(*form, "Color_Gravar");
    // The yes prepared above is not used: the warning is the only dialog. The missing folder is
    // not created by the attempt either.
    EXPECT_EQ(dialogs.texts(), QStringList { aviso }) << "refused before the question";
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(QFile::exists(gravacao()));
}

} // namespace
