/*
 * Checks that a new configuration object reads as empty, zero or false, that a text written to it
 * keeps its outer blanks, and that a state index maps to an entry of a 27-state table or raises a
 * conversion error.
 */
#include <gtest/gtest.h>

#include <QString>

#include "foundation/ObjetoIni.h"
#include "platform/rtl/Strings.h"

using namespace Qt::Literals::StringLiterals;

TEST(ObjetoIni, NewObjectHoldsEmptyValues)
{
    const TObjetoIni o;
    // One property of each type, from each group the suite uses or only declares.
    for (const QString *s : { &o.BancoSenha, &o.Leitura, &o.Gravacao, &o.xUF_Destino, &o.Emit_Estado, &o.xCSC,
             &o.Salva_XMLS, &o.DataProcessamento, &o.TelaMensagem4, &o.Loja_TEF })
        EXPECT_TRUE(s->isEmpty());
    for (int i : { o.MarcaCancela, o.PortaCancela, o.CodBalanca, o.StatusGaveta, o.Tipo_Impressao,
             o.ColunasImpressora })
        EXPECT_EQ(i, 0);
    for (bool b : { o.PerguntaRelatorios, o.CancelaOK, o.CortarPapel, o.ExcluirSufixo, o.TemGaveta,
             o.TestaStatusGaveta, o.SinalInvertido, o.Tem_TEF, o.ImgemOnLine })
        EXPECT_FALSE(b);
    for (const rtl::Currency &c :
        { o.TrocoMaximo, o.Acrescimo, o.Fecp, o.ValorSangria, o.SangriaMaxima, o.Perc_Maximo_Desc_Sub })
        EXPECT_EQ(c.raw(), 0);
}

TEST(ObjetoIni, WritingAPropertyKeepsItsBlanks)
{
    TObjetoIni o;
    o.Leitura = u"  //servidor/leitura  "_s;
    EXPECT_EQ(o.Leitura, u"  //servidor/leitura  "_s);
}

TEST(ObjetoIni, GlobalObjectStartsUnset)
{
    // Holds only while whoever sets the global puts it back to null before this test runs in the
    // same process.
    EXPECT_EQ(ClObjetoIni, nullptr);
}

TEST(VetUF, StateFromIndex)
{
    // Indexes count from zero, so 0 and 26 are the two ends of the table; " 24 " shows that blanks
    // around the number are accepted.
    const struct
    {
        const char16_t *indice;
        const char16_t *estado;
    } cases[] = { { u"0", u"AC" }, { u"18", u"RJ" }, { u"26", u"TO" }, { u" 24 ", u"SP" } };
    for (const auto &c : cases)
        EXPECT_EQ(TFuncGerais::EstadoUF(QString::fromUtf16(c.indice)), QString::fromUtf16(c.estado));
    EXPECT_EQ(TFuncGerais::VetUF.size(), 27u);
}

TEST(VetUF, IndexThatIsNotAStateRaisesTheConversionError)
{
    // 27 is one past the last index and -1 one before the first; text, nothing and a fraction fail
    // with the same exception type.
    for (const QString &bad : { u"27"_s, u"-1"_s, u"x"_s, u""_s, u"1.5"_s }) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(TFuncGerais::EstadoUF(bad), rtl::EConvertError);
    }
}
