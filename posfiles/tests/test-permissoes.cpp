// The permission table: level texts and digits, and reading and rewriting the
// scrambled file.
#include "posfiles/Permissoes.h"

#include "foundation/FuncEmbaralhador.h"
#include "foundation/TabelasEmbaralhador.h"
#include "posfiles/tests/ServidorTemporario.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace Permissoes;

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class TabelaPermissoes : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        TFuncGerais::AtribuiTabelasArquivosMestre();
    }

    static QByteArray linha(const QString &nome, const QString &nivel)
    {
        return TFuncGerais::EncryptSTR(nome.leftJustified(38, u' ') + nivel, 11).toLatin1() + "\r\n";
    }
};

} // namespace

TEST(NiveisPermissao, TextsAndDigitsGoBothWays)
{
    const struct
    {
        QString digito, texto;
    } niveis[] = { { u"0"_s, u"O-Operador"_s }, { u"1"_s, u"S-Supervisor"_s }, { u"2"_s, u"G-Gerente"_s },
        { u"3"_s, u"D-Diretoria"_s }, { u"4"_s, u"N-Não Pede Autorização"_s } };
    for (const auto &n : niveis) {
        EXPECT_EQ(TextoNivel(n.digito), n.texto);
        EXPECT_EQ(DigitoNivel(n.texto), n.digito);
    }
    // What the table does not know passes unchanged: a digit shown as it is, a
    // text written as its first letter.
    EXPECT_EQ(TextoNivel(u"7"_s), u"7"_s);
    EXPECT_EQ(TextoNivel(QString()), QString());
    EXPECT_EQ(DigitoNivel(u"  S-Supervisor "_s), u"1"_s);
    EXPECT_EQ(DigitoNivel(u"7"_s), u"7"_s);
    EXPECT_EQ(DigitoNivel(u"X-Outro"_s), u"X"_s);
}

TEST_F(TabelaPermissoes, ReadsAndRewritesTheScrambledTable)
{
    const QString conf = gravacao() + u"Conf_PDV.Cnf"_s;
    const QByteArray original = linha(u"CANCELA ITEM"_s, u"1"_s) + linha(u"ABRE GAVETA"_s, u"4"_s);
    grava(conf, original);

    QList<Permissao> lidas;
    EXPECT_EQ(LePermissoes(conf, lidas), u"OK"_s);
    ASSERT_EQ(lidas.size(), 2);
    EXPECT_EQ(lidas[0].nome, u"CANCELA ITEM"_s.leftJustified(38, u' '));
    EXPECT_EQ(lidas[0].nivel, u"1"_s);
    EXPECT_EQ(lidas[1].nivel, u"4"_s);

    // Written back unchanged it is the same bytes; a name comes back trimmed,
    // blank-filled and in upper case.
    EXPECT_EQ(GravaPermissoes(conf, lidas), u"OK"_s);
    EXPECT_EQ(le(conf), original);
    EXPECT_EQ(GravaPermissoes(conf, { { u"  sangria "_s, u"2"_s } }), u"OK"_s);
    EXPECT_EQ(le(conf), linha(u"SANGRIA"_s, u"2"_s));
    EXPECT_EQ(GravaPermissoes(conf, {}), u"OK"_s);
    EXPECT_EQ(le(conf), QByteArray());

    QList<Permissao> nenhuma;
    ilegivel(gravacao() + u"Outra.Cnf"_s);
    EXPECT_EQ(LePermissoes(gravacao() + u"Outra.Cnf"_s, nenhuma),
        u"ERRO de Acesso."_s + gravacao() + u"Outra.Cnf"_s);
}
