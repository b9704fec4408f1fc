#include <gtest/gtest.h>

#include <QString>

#include "posfiles/NomesXml.h"

using namespace Qt::Literals::StringLiterals;
using namespace NomeXml;

namespace {

// Series 001, note 123, emission in contingency (9), and the same note issued
// normally (1): each other's twin.
const QString kChave9 = u"35260111222333000181650010000001239123456782"_s;
const QString kChave1 = u"35260111222333000181650010000001231123456787"_s;

} // namespace

TEST(NomesXml, PartsOfAName)
{
    const QString nome = kChave9 + u"_001-CT-CAN-OK.XML"_s;
    EXPECT_EQ(Chave(nome), kChave9);
    EXPECT_EQ(Identidade(nome), kChave9 + u"_001"_s);
    EXPECT_EQ(Radical(nome), kChave9 + u"_001-"_s);
    EXPECT_EQ(Terminal(nome), u"001"_s);
    EXPECT_EQ(Serie(nome), u"001"_s);
    // Versions of one note differ only after the stem.
    EXPECT_EQ(Radical(kChave9 + u"_001-OK.Xml"_s), Radical(nome));
    // A name too short for a part gives what there is, never garbage.
    EXPECT_EQ(Radical(u"abc"_s), u"abc"_s);
    EXPECT_EQ(Terminal(u"abc"_s), QString());
}

TEST(NomesXml, NfiSeriesFromEightHundredUp)
{
    const struct
    {
        const char *serie;
        bool nfi;
    } casos[] = { { "001", false }, { "799", false }, { "800", true }, { "801", true }, { "999", true },
        { "080", false }, { "80", false }, { "", false } };
    for (const auto &c : casos)
        EXPECT_EQ(SerieNFI(QString::fromLatin1(c.serie)), c.nfi) << c.serie;
    // The series is the key's, not the terminal's part of the name.
    EXPECT_EQ(Serie(u"3526011122233300018165801000000123912345678x_001-CT.XML"_s), u"801"_s);
}

TEST(NomesXml, CancellationTokens)
{
    const struct
    {
        const char *token;
        bool cancelamento;
        bool pendente;
    } casos[] = { { "CT", false, false }, { "OK", false, false }, { "ER.539", false, false },
        { "CT-CAN-CT", true, true }, { "OK-CAN-CT", true, true }, { "CT-CAN-OK", true, false },
        { "OK-CAN-OK", true, false } };
    for (const auto &c : casos) {
        const QString nome = kChave9 + u"_001-"_s + QString::fromLatin1(c.token) + u".XML"_s;
        EXPECT_EQ(Cancelamento(nome), c.cancelamento) << c.token;
        EXPECT_EQ(CancelamentoPendente(nome), c.pendente) << c.token;
    }
    // Tokens are case-sensitive substrings, as the terminals write them.
    EXPECT_FALSE(Cancelamento(kChave9 + u"_001-ok-can-ok.xml"_s));
}

TEST(NomesXml, RefusalStatusFollowsErDot)
{
    EXPECT_EQ(StatusRecusa(kChave9 + u"_001-ER.539.XML"_s), u"539"_s);
    EXPECT_EQ(StatusRecusa(kChave9 + u"_001-ER.2"_s), u"2"_s);
    EXPECT_EQ(StatusRecusa(kChave9 + u"_001-CT.XML"_s), QString());
}

TEST(NomesXml, TwinKeySwapsTheEmissionTypeAndItsCheckDigit)
{
    EXPECT_EQ(ChaveGemea(kChave9), kChave1);
    EXPECT_EQ(ChaveGemea(kChave1), kChave9);
    // Any type other than "1" has the normal emission as its twin.
    EXPECT_EQ(ChaveGemea(u"35260111222333000181650010000001235123456780"_s), kChave1);
    EXPECT_EQ(IdentidadeGemea(kChave9 + u"_001-CT.XML"_s), kChave1 + u"_001"_s);
    // Nothing that is not a key has a twin: no file is ever looked up under one.
    for (const QString &nao : { QString(), kChave9.left(43), QString(kChave9 + u"1"_s),
             u"3526011122233300018165001000000123912345678x"_s })
        EXPECT_EQ(ChaveGemea(nao), QString()) << qPrintable(nao);
    EXPECT_EQ(IdentidadeGemea(u"../../etc/passwd"_s), QString());
}

TEST(NomesXml, OnlyDigitsBecomeADayOrAKey)
{
    const struct
    {
        QString dia;
        bool valido;
    } dias[] = { { u"260115"_s, true }, { u"000000"_s, true }, { u"26011"_s, false }, { u"2601150"_s, false },
        { u"26-115"_s, false }, { u"../../"_s, false }, { u"26011 "_s, false },
        { u"\u0662\u0666\u0660\u0661\u0661\u0665"_s, false } };
    for (const auto &c : dias)
        EXPECT_EQ(DiaValido(c.dia), c.valido) << qPrintable(c.dia);
    EXPECT_TRUE(ChaveValida(kChave9));
    EXPECT_FALSE(ChaveValida(kChave9.left(43)));
    EXPECT_FALSE(ChaveValida(kChave9.left(43) + u"/"_s));
    EXPECT_FALSE(ChaveValida(QString()));
}

TEST(NomesXml, FoldersBelowTheWriteFolder)
{
    for (const QString &gravacao : { u"/srv/gravacao"_s, u"/srv/gravacao/"_s, u"\\\\srv\\gravacao\\"_s }) {
        const QString base = gravacao.startsWith(u'\\') ? u"//srv/gravacao/"_s : u"/srv/gravacao/"_s;
        EXPECT_EQ(PastaDia(gravacao, u"260115"_s), base + u"260115/"_s);
        EXPECT_EQ(PastaContingencia(gravacao), base + u"Contingencia/"_s);
        EXPECT_EQ(PastaDiaIlegivel(gravacao), base + u"888888/"_s);
        EXPECT_EQ(PastaErro(PastaDia(gravacao, u"260115"_s)), base + u"260115/ContingenciaErro/"_s);
    }
}
