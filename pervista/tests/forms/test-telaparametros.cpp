// The permission-level editor on screen: the grid of functions and levels,
// the level list over a cell, saving and publishing the table, and an empty
// or missing table.
#include "pervista/TelaParametros.h"

#include "pervista/tests/forms/EditoresTeste.h"
#include "platform/vcl/StringGrid.h"
#include "testing/limites/LimiteTamanhoArquivo.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// The order counts: a function's index here is its record in the table and, plus one, its grid
// row. CANCELA CUPOM, index 1, is row 2.
const QStringList kFuncoes = { u"CANCELA ITEM"_s, u"CANCELA CUPOM"_s, u"SANGRIA"_s, u"SUPRIMENTO"_s,
    u"ABRE GAVETA"_s, u"DESCONTO ITEM"_s, u"DESCONTO CUPOM"_s, u"REIMPRIME CUPOM"_s, u"LEITURA X"_s,
    u"REDUCAO Z"_s, u"TROCA OPERADOR"_s, u"CONSULTA PRECO"_s };

// The plain record of a function: its name blank-padded to 38, its level.
QString registro(const QString &funcao, const QString &nivel)
{
    // Padding never shortens the name, so the level sits at index 38 as long as a name has no more
    // than 38 characters. The trailing blanks stay part of the name and show up in the grid cell
    // too.
    return funcao.leftJustified(38, u' ') + nivel;
}

// A test writes a table file, opens the form on it with abre(), works the grid and list through
// real mouse and key events, then presses the save button with grava() and compares the files and
// the recorded dialogs. The scrambled bytes expected on disk come from the same helper that made
// the input.
class TelaParametrosTest : public EditoresTeste
{
protected:
    // This is the copy in the write folder, which the form edits; publishing puts a second one of
    // the same name under leitura().
    QString tabela() const { return gravacao() + u"Conf_PDV.Cnf"_s; }

    // The twelve functions with levels 0 to 4 in turn.
    QStringList doze() const
    {
        QStringList registros;
        // With i % 5 the twelve levels run 0 1 2 3 4, 0 1 2 3 4, 0 1, so each level appears at
        // least twice.
        for (int i = 0; i < kFuncoes.size(); ++i)
            registros << registro(kFuncoes[i], QString::number(i % 5));
        return registros;
    }

    void abre()
    {
        // A second call replaces the form and destroys the earlier one, so both raw pointers must
        // be looked up again at once. Write the table file before calling this, as the grid is
        // already filled when it returns.
        form = std::make_unique<TTela_Parametros>();
        mostra(*form);
        grade = controle<vcl::StringGrid>(*form, "StringGrid");
        lista = controle<QComboBox>(*form, "cbbFuncao");
    }

    void clicaCelula(int col, int row)
    {
        // cellRect() counts from the corner of the grid, while the click is given in viewport
        // coordinates. Without subtracting the viewport's offset the click would land off the
        // cell's centre.
        const QPoint onde = grade->cellRect(col, row).center() - grade->viewport()->geometry().topLeft();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, onde);
    }

    // Declaring this name hides the inherited overload that writes bytes to a path, so the
    // using-declaration below brings it back. Without arguments, grava() presses the button; with
    // a path and contents it prepares a file.
    void grava(bool sim = true)
    {
        // The answer must be in place before the click, because the question is asked while the
        // click is being handled.
        dialogs.confirmAnswers = { sim };
        clica(*form, "ColoridoConfSP");
    }

    using EditoresTeste::grava;

    std::unique_ptr<TTela_Parametros> form;
    // Both pointers belong to the form's widget tree and are valid until the next abre() or the
    // end of the test.
    vcl::StringGrid *grade = nullptr;
    QComboBox *lista = nullptr;
};

TEST_F(TelaParametrosTest, TheGridShowsEachFunctionAndItsLevel)
{
    grava(tabela(), embaralhado(doze()));
    abre();
    EXPECT_EQ(form->windowTitle(), u" Define Nível de Autorização por Função no PDV"_s);
    EXPECT_EQ(form->size(), QSize(640, 439));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(grade->isVisible());
    EXPECT_TRUE(grade->isEnabled());
    EXPECT_FALSE(lista->isVisible());
    // Twelve functions plus the header row.
    EXPECT_EQ(grade->rowCount(), 13);
    EXPECT_EQ(grade->colCount(), 2);
    EXPECT_EQ(grade->fixedRows(), 1);
    EXPECT_EQ(grade->fixedCols(), 0);
    EXPECT_EQ(grade->colWidth(0), 360);
    EXPECT_EQ(grade->colWidth(1), 230);
    // The rows are as tall as the combo box, so that it covers a cell when it is placed over it.
    EXPECT_EQ(grade->defaultRowHeight(), lista->height());
    EXPECT_EQ(grade->cell(0, 0), u" Função"_s);
    EXPECT_EQ(grade->cell(1, 0), u" Autorização"_s);
    EXPECT_EQ(grade->cell(0, 1), u"CANCELA ITEM"_s.leftJustified(38, u' '));
    const QStringList niveis = { u"O-Operador"_s, u"S-Supervisor"_s, u"G-Gerente"_s, u"D-Diretoria"_s,
        u"N-Não Pede Autorização"_s };
    // Row 1 holds record 0, hence the row - 1. Row 7, for instance, is record 6, and 6 % 5 = 1
    // gives S-Supervisor.
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(grade->cell(1, row), niveis[(row - 1) % 5]) << row;

    // Saved without a change: the same twelve scrambled lines, published.
    grava(gravacao() + u"PDV.Cnf"_s, "001\r\n002\r\n");
    grava();
    EXPECT_EQ(dialogs.texts(),
        (QStringList {
            u"Deseja Gravar e Exportar esse Arquivo ?"_s, u"Arquivo de Permissões foi Gerado"_s }));
    EXPECT_EQ(dialogs.shown[1].caption, u"Gravação de Arquivos"_s);
    EXPECT_EQ(le(tabela()), embaralhado(doze()));
    EXPECT_EQ(le(leitura() + u"Conf_PDV.Cnf"_s), embaralhado(doze()));
    // PDV.Cnf listed 001 and 002, so publishing leaves one request file for each of them beside
    // the copied table.
    EXPECT_EQ(nomes(leitura()), (QStringList { u"ACE-Caixa.001"_s, u"ACE-Caixa.002"_s, u"Conf_PDV.Cnf"_s }));
    EXPECT_EQ(le(leitura() + u"ACE-Caixa.002"_s), pedido("002"));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TelaParametrosTest, TheLevelListOverALevelCellChangesIt)
{
    grava(tabela(), embaralhado(doze()));
    abre();

    // A name cell shows no list.
    clicaCelula(0, 2);
    EXPECT_FALSE(lista->isVisible());

    // A level cell: the list over it, on the cell's level, with the focus.
    clicaCelula(1, 2);
    ASSERT_TRUE(lista->isVisible());
    EXPECT_TRUE(lista->isEnabled());
    EXPECT_TRUE(lista->hasFocus());
    const QRect celula = grade->cellRect(1, 2);
    // The cell's rectangle is relative to the grid and the list's geometry to its parent, so the
    // grid's own position is added before the small fixed offsets.
    EXPECT_EQ(lista->geometry(),
        QRect(grade->x() + celula.left() + 6, grade->y() + celula.top() + 5, celula.width() + 1,
            celula.height() + 1));
    EXPECT_EQ(lista->currentText(), u"S-Supervisor"_s);

    // Choosing "N" writes it into the cell and gives the grid the focus back.
    QTest::keyClick(lista, Qt::Key_End);
    // End jumps to the last entry, which is level 4; that one key press both selects it and closes
    // the list.
    EXPECT_EQ(grade->cell(1, 2), u"N-Não Pede Autorização"_s);
    EXPECT_FALSE(lista->isVisible());
    EXPECT_TRUE(grade->hasFocus());

    grava();
    QStringList esperado = doze();
    // Row 2 of the grid is record 1. Its level goes from 1 to 4, and the other eleven records must
    // come back unchanged.
    esperado[1] = registro(u"CANCELA CUPOM"_s, u"4"_s);
    EXPECT_EQ(le(tabela()), embaralhado(esperado));
}

TEST_F(TelaParametrosTest, AnUnknownLevelChangesOnlyWhenTheUserChooses)
{
    QStringList registros = doze();
    // Level 7 is outside the named range 0 to 4, so there is no text to show for it and the cell
    // carries the raw digit.
    registros[0] = registro(u"CANCELA ITEM"_s, u"7"_s);
    grava(tabela(), embaralhado(registros));
    abre();
    EXPECT_EQ(grade->cell(1, 1), u"7"_s) << "shown as it is";

    clicaCelula(1, 1);
    ASSERT_TRUE(lista->isVisible());
    EXPECT_EQ(lista->currentIndex(), -1) << "no level is chosen for the user";
    clicaCelula(0, 3); // leaves the list without a choice
    EXPECT_FALSE(lista->isVisible());
    EXPECT_EQ(grade->cell(1, 1), u"7"_s);

    grava();
    // The unknown digit survives the round trip: saving writes 7 back and does not replace it with
    // a known level.
    EXPECT_EQ(le(tabela()), embaralhado(registros));
}

TEST_F(TelaParametrosTest, OnlyTheFunctionsReadAreWrittenBack)
{
    grava(tabela(), embaralhado(doze()));
    abre();
    // The table lost its last lines after it was counted: filling the grid
    // again reads ten, and saving writes those ten and no blank record.
    grava(tabela(), embaralhado(doze().mid(0, 10)));
    // This refills the grid of the form already open, whose row count was set for twelve
    // functions.
    form->JogaGrade();
    grava();
    EXPECT_EQ(le(tabela()), embaralhado(doze().mid(0, 10)));

    // No changes nothing.
    dialogs.clear();
    // The form is opened afresh because this part needs one on screen: a refusal must leave it
    // visible, while a completed save closes it.
    abre();
    grava(false);
    EXPECT_EQ(dialogs.texts(), QStringList { u"Deseja Gravar e Exportar esse Arquivo ?"_s });
    EXPECT_TRUE(form->isVisible());
}

TEST_F(TelaParametrosTest, AnEmptyOrMissingTable)
{
    // The missing case has to come first, since the second pass creates the file and nothing here
    // removes it.
    for (bool existe : { false, true }) {
        SCOPED_TRACE(existe ? "empty" : "missing");
        dialogs.clear();
        if (existe)
            grava(tabela(), QByteArray());
        abre();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].text, tabela());
        EXPECT_EQ(dialogs.shown[0].caption, u"Arquivo de Acesso Vazio"_s);
        EXPECT_FALSE(grade->isVisible());
        grava();
        // The count is the message from opening plus this one. The save question is not asked when
        // there are no functions.
        ASSERT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(dialogs.shown[1].text, u"Não Existe Nenhuma Função Habilitada"_s);
        EXPECT_EQ(dialogs.shown[1].caption, u"Sem Rotinas Cadastradas"_s);
        EXPECT_FALSE(form->isVisible());
        // The helper returns "<ausente>" for a file that does not exist, so this also proves that
        // saving did not create one.
        EXPECT_EQ(le(tabela()), existe ? QByteArray() : QByteArray("<ausente>"));
    }
}

TEST_F(TelaParametrosTest, AFailedWriteOrCopyIsToldAndAnnouncesNothing)
{
    grava(gravacao() + u"PDV.Cnf"_s, "001\r\n");
    grava(tabela(), embaralhado(doze()));
    abre();
    // Record 0 changes from level 0 to 4, so the table in the form differs from the one on disk.
    // Otherwise the later check that the old table stays whole could not tell a write from no
    // write.
    clicaCelula(1, 1);
    QTest::keyClick(lista, Qt::Key_End);
    {
        // The inner block ends the limit at its closing brace, which lets the second half of the
        // test write normally.
        LimiteTamanhoArquivo limite(100); // as on a full disk
        ASSERT_TRUE(limite.ativo());
        grava();
    }
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].text, u"ERR.Erro de Acesso."_s + tabela());
    EXPECT_EQ(dialogs.shown[1].caption, QString());
    EXPECT_EQ(le(tabela()), embaralhado(doze())) << "the old table stays whole";
    // PDV.Cnf names a register, so an empty read folder shows that neither the table nor a request
    // went out after the failed write.
    EXPECT_TRUE(nomes(leitura()).isEmpty());
    EXPECT_TRUE(form->isVisible());

    // Written, but the read folder is gone.
    ASSERT_TRUE(QDir(leitura()).removeRecursively());
    dialogs.clear();
    grava();
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(dialogs.shown[1].text.startsWith(u"ERR"_s));
    EXPECT_EQ(dialogs.shown[1].caption, QString());
    // The failed copy must not recreate the folder.
    EXPECT_FALSE(QFile::exists(leitura()));
    EXPECT_TRUE(form->isVisible());
}

} // namespace
