/*
 * Pins down the rules beneath the day-file readers: cutting a column, turning it into text or
 * money, reading lines and finding the coupon files of a day. CampoDia is tested on literal bytes,
 * while LeitorDia and the folder search run on real files in the fixture's temporary server. A
 * LeitorDia is opened with abre and stepped with proximo until that returns false; erro and
 * ausente then tell why it stopped.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include "posfiles/ArquivoDia.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "platform/rtl/Strings.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::Literals::StringLiterals;
using TFuncGerais::Programa;

namespace {

// Raw units are ten-thousandths: cur(125000) is 12,50.
rtl::Currency cur(qint64 raw)
{
    return rtl::Currency::fromRaw(raw);
}

} // namespace

TEST(CampoDia, CutsLikeCopyAndReadsShortBeyondTheLine)
{
    const QByteArrayView linha("0123456789");
    struct Case
    {
        qsizetype pos;
        qsizetype tamanho;
        const char *esperado;
    };
    // Positions count from 1. A position below 1 acts as 1 without using up any of the length, so
    // (0, 3) gives "012" and not "01". A length that runs past the end is shortened, so (9, 4)
    // gives "89", and a zero or negative length gives nothing.
    const Case cases[] = {
        { 1, 4, "0123" },
        { 9, 4, "89" },
        { 11, 2, "" },
        { 40, 5, "" },
        { 0, 3, "012" },
        { -5, 2, "01" },
        { 3, 0, "" },
        { 3, -1, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << "," << c.tamanho);
        EXPECT_EQ(CampoDia::corta(linha, c.pos, c.tamanho).bytes(), QByteArrayView(c.esperado));
    }
    EXPECT_EQ(CampoDia::resto(linha, 8).bytes(), QByteArrayView("789"));
    EXPECT_TRUE(CampoDia::resto(linha, 11).vazio());
}

TEST(CampoDia, TextIsDecodedFromWindows1252)
{
    const CampoDia campo(QByteArrayView("P\xC3O \x80 1"));
    EXPECT_EQ(campo.texto(), u"PÃO € 1"_s);
    EXPECT_EQ(campo.tamanho(), 7);
    EXPECT_TRUE(CampoDia(QByteArrayView("CAN")) == "CAN");
    EXPECT_FALSE(CampoDia(QByteArrayView("can")) == "CAN"); // codes are compared exactly
    EXPECT_FALSE(CampoDia(QByteArrayView("CA")) == "CAN");
}

// A direct column must hold a decimal-comma number itself; a reduced one is
// first cut down to its digits and separators, by each program's rule.
TEST(CampoDia, DirectAndReducedConversions)
{
    struct Case
    {
        const char *campo;
        bool diretoConverte;
        qint64 direto;
        bool reduzidoConverte;
        qint64 gerenciador;
        qint64 pervista;
    };
    // "12.50" shows the two rules apart: direct drops the point and reads 1250 (raw 12500000),
    // reduced takes it as the decimal separator and reads 12,50 (raw 125000). When true,
    // reduzidoConverte speaks for both programs; when false, only for Pervista, since Gerenciador
    // does convert "1.234,56".
    const Case cases[] = {
        { "     12,50", true, 125000, true, 125000, 125000 },
        { "R$12,50   ", false, 0, true, 125000, 125000 },
        { "12.50", true, 12500000, true, 125000, 125000 }, // a point groups thousands when direct
        { "1.234,56", true, 12345600, false, 0, 0 }, // Pervista's reduction makes two commas
        { "-3,50", true, -35000, true, 35000, 35000 }, // the reduction drops the sign
        { "          ", false, 0, true, 0, 0 }, // blank: no number, but reduced to "0"
        { "", false, 0, true, 0, 0 }, { "1,2,3", false, 0, false, 0, 0 }, { " ,  ", false, 0, false, 0, 0 },
        { "12,3456789", true, 123457, true, 123457, 123457 }, // four decimals, rounded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.campo);
        const CampoDia campo { QByteArrayView(c.campo) };
        // Raw -1 is a marker that none of the cases expects as a result, so the second check below
        // also proves that a failed tentaDireto leaves its target untouched.
        rtl::Currency v = cur(-1);
        EXPECT_EQ(campo.tentaDireto(v), c.diretoConverte);
        EXPECT_EQ(v, c.diretoConverte ? cur(c.direto) : cur(-1));
        if (c.diretoConverte)
            EXPECT_EQ(campo.direto(), cur(c.direto));
        else
            EXPECT_THROW(campo.direto(), rtl::EConvertError);

        if (c.reduzidoConverte) {
            EXPECT_EQ(campo.reduzido(Programa::Gerenciador), cur(c.gerenciador));
            EXPECT_EQ(campo.reduzido(Programa::Pervista), cur(c.pervista));
        } else {
            EXPECT_THROW(campo.reduzido(Programa::Pervista), rtl::EConvertError);
        }
    }
    // Gerenciador reads the right-most point as the decimal separator.
    EXPECT_EQ(CampoDia(QByteArrayView("1.234,56")).reduzido(Programa::Gerenciador), cur(12345600));
}

// The error names the text that failed, as the event log shows it to the technician.
TEST(CampoDia, ConversionErrorsNameTheText)
{
    try {
        CampoDia(QByteArrayView("12a")).direto();
        FAIL() << "no error";
    } catch (const rtl::EConvertError &e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid floating point value");
    }
    try {
        // The reduction removes the "x" before the conversion, so the message quotes the reduced
        // text "1,2,3" and not the column as it stands in the file.
        CampoDia(QByteArrayView("x1,2,3")).reduzido(Programa::Gerenciador);
        FAIL() << "no error";
    } catch (const rtl::EConvertError &e) {
        EXPECT_STREQ(e.what(), "'1,2,3' is not a valid floating point value");
    }
}

class LeitorDiaTest : public ServidorTemporario
{
};

TEST_F(LeitorDiaTest, ReadsEveryLineAsItsBytes)
{
    const QString arquivo = gravacao() + u"Log-240105-001.Log"_s;
    // Some lines end in CR LF and one in LF alone, one is empty and the last has no ending. Each
    // must come back without its line ending, and with the byte 0xC3 not decoded.
    grava(arquivo, "01 primeira\r\n\r\nP\xC3O\nultima sem fim");
    LeitorDia leitor;
    ASSERT_TRUE(leitor.abre(gravacao() + u"LOG-240105-001.LOG"_s)); // any case
    QList<QByteArray> linhas;
    while (leitor.proximo())
        linhas.append(leitor.linha().toByteArray());
    EXPECT_EQ(linhas, (QList<QByteArray> { "01 primeira", "", "P\xC3O", "ultima sem fim" }));
    EXPECT_TRUE(leitor.erro().isEmpty());
    EXPECT_FALSE(leitor.ausente());
}

TEST_F(LeitorDiaTest, MissingAndUnreadableFilesAreToldApart)
{
    // One reader serves both files, so the second abre must also clear the ausente state left by
    // the first.
    LeitorDia leitor;
    EXPECT_FALSE(leitor.abre(gravacao() + u"Cupons_240105_001.Log"_s));
    EXPECT_TRUE(leitor.ausente());
    EXPECT_FALSE(leitor.proximo());

    const QString ruim = gravacao() + u"Cupons_240105_002.Log"_s;
    ilegivel(ruim);
    const bool abriu = leitor.abre(ruim);
    // The file opens but its first read fails: either way no line and an error.
    if (abriu) {
        EXPECT_FALSE(leitor.proximo());
    }
    EXPECT_FALSE(leitor.ausente());
    EXPECT_FALSE(leitor.erro().isEmpty());
}

TEST(ArquivosDia, NamesOfTheThreeFiles)
{
    EXPECT_EQ(ArquivosDia::NomeLogEventos(u"240105"_s, u"001"_s), u"Log-240105-001.Log"_s);
    EXPECT_EQ(ArquivosDia::NomeFlash(u"240105"_s, u"001"_s), u"Flash-240105-001.Log"_s);
    EXPECT_EQ(ArquivosDia::NomeCupons(u"240105"_s, u"001"_s), u"Cupons_240105_001.Log"_s);
}

class CuponsDoDiaTest : public ServidorTemporario
{
};

// Each terminal's coupon file counts once: a ".Arq" copy beside the ".Log"
// would count the terminal's sales twice.
TEST_F(CuponsDoDiaTest, EachTerminalOnceWithTheLogPreferred)
{
    const QString dia = gravacao() + u"240105/"_s;
    ASSERT_TRUE(QDir().mkpath(dia));
    // Terminal 003 has its two files in different letter case, and the ".LOG" must still win over
    // the ".arq". The 004 file belongs to the next day, and 005 has no extension yet counts as a
    // coupon file.
    for (const char *nome :
        { "Cupons_240105_001.Log", "Cupons_240105_001.Arq", "Cupons_240105_002.Arq", "CUPONS_240105_003.LOG",
            "cupons_240105_003.arq", "Cupons_240106_004.Log", "Log-240105-001.Log", "Cupons_240105_005" })
        grava(dia + QString::fromLatin1(nome), "x\r\n");
    ASSERT_TRUE(QDir().mkpath(dia + u"Cupons_240105_pasta"_s)); // a folder is no coupon file

    // The paths keep the letter case found on disk and follow the terminal number; plain byte
    // order would put "CUPONS_" before "Cupons_".
    EXPECT_EQ(ArquivosDia::CuponsDoDia(dia, u"240105"_s),
        (QStringList { dia + u"Cupons_240105_001.Log"_s, dia + u"Cupons_240105_002.Arq"_s,
            dia + u"CUPONS_240105_003.LOG"_s, dia + u"Cupons_240105_005"_s }));
}

TEST_F(CuponsDoDiaTest, MissingDayFolderHasNoFiles)
{
    EXPECT_TRUE(ArquivosDia::CuponsDoDia(gravacao() + u"240105/"_s, u"240105"_s).isEmpty());
    // An empty path is a case of its own, because QDir takes one to mean the current directory.
    EXPECT_TRUE(ArquivosDia::CuponsDoDia(QString(), u"240105"_s).isEmpty());
}
