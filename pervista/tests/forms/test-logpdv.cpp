// The terminal event-log viewer: each event code's text, value and
// description, and through it how the query forms find a day file (the ".Arq"
// stand-in) and tell an empty one.
#include "pervista/LogPDV.h"

#include "pervista/tests/forms/FormTeste.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::StringLiterals;
using diapdv::Linha;

namespace {

using LogPDV = ConsultaTeste<TLog_PDV>;

// The header row in grid order, each title with its leading blank. The rows returned by linhas()
// have their cells in this same order: event, time, value, description.
const QStringList kCabecalhos { u" Evento"_s, u" Hora"_s, u" Valor"_s, u" Descrição"_s };

// Mostly used for the blank value cell: values are right-aligned in 14 characters, so an event
// without a value shows 14 blanks and not an empty string.
QString brancos(int n)
{
    return QString(n, u' ');
}

// A record with its code, the time at 35-42 and the default description from 43.
Linha registro(const QByteArray &codigo, const QByteArray &descricao = "DESCRICAO DO EVENTO")
{
    // Positions count from 1 and the line grows as fields are set, with blanks in the gaps. The
    // free text fills columns 3 to 24. With an empty description the record ends at column 42,
    // which lets a caller put a right-aligned value at 43 with no default text around it.
    Linha l(0);
    l.em(1, codigo).em(3, "MENSAGEM LIVRE DO PDV!").em(35, "10:11:12");
    if (!descricao.isEmpty())
        l.em(43, descricao);
    return l;
}

class LogPDVDia : public LogPDV
{
protected:
    QString log() const { return gravacao() + u"240812/Log-240812-001.Log"_s; }
    // The assertion needs a function returning void, and when it fails it leaves just this helper:
    // the test goes on and its own checks fail as well.
    void escreve(const QList<QByteArray> &linhas) { ASSERT_TRUE(diapdv::grava(log(), linhas)); }
    void SetUp() override
    {
        LogPDV::SetUp();
        dia(u"240812"_s);
    }
};

TEST_F(LogPDVDia, EachEventCodeWithItsTextValueAndDescription)
{
    struct Caso
    {
        QByteArray registro;
        QString evento;
        QString valor;
        QString descricao;
    };
    const QString padrao = u"DESCRICAO DO EVENTO"_s;
    const QString livre = u"MENSAGEM LIVRE DO PDV!"_s;
    // Value and description may read the same columns. For code 15 the amount is right-aligned in
    // columns 49 to 58 and the description starts at 43, so it shows 6 + 6 blanks before "7,00".
    // For code 67 the amount overwrites the middle of the default text, leaving "DESCRI", the ten
    // columns and "NTO", while the value cell stays blank. For code 68 the product takes 30
    // characters and the supervisor's name 22, which cuts off the "XX" behind it. An unknown code,
    // 99, has no event text but keeps its description.
    const QList<Caso> casos {
        { registro("01"), u"Entrou no Sistema"_s, brancos(14), padrao },
        { registro("02"), livre, brancos(14), padrao },
        { registro("03"), u"Abertura de Caixa"_s, brancos(14), padrao },
        { registro("04"), u"Entrada Operador"_s, brancos(14), padrao },
        { registro("05"), u"Entrada Supervisor"_s, brancos(14), padrao },
        { registro("06"), u"Saída Operador"_s, brancos(14), padrao },
        { registro("07"), u"Saída Supervisor"_s, brancos(14), padrao },
        { registro("08"), u"Abertura de Venda"_s, brancos(14), padrao },
        { registro("09", "CUPOM").direita(49, 10, "125,50").em(60, "000123").em(121, "OK"),
            u"Fechamento Venda"_s, u"        125,50"_s, u"R$     125,50 000123"_s + brancos(55) + u"OK"_s },
        { registro("10"), u"Consulta Efetuada"_s + livre, brancos(14), padrao },
        { registro("11", "").direita(43, 10, "50,00"), u"Fundo de Caixa"_s, u"         50,00"_s,
            u"Crédito"_s },
        { registro("12", "").direita(43, 10, "1.234,56"), u"Sangria de Caixa"_s, u"      1.234,56"_s,
            u"Débito"_s },
        { registro("13"), u"Abertura de Gaveta"_s, brancos(14), u"10:11:12"_s },
        { registro("14"), u"Abertura de Venda"_s, brancos(14), padrao },
        { registro("15", "").direita(49, 10, "7,00"), u"Fechamento de Venda"_s, u"          7,00"_s,
            brancos(12) + u"7,00"_s },
        { registro("16"), livre, brancos(14), padrao },
        { registro("68", "ITEM")
                .em(62, "ARROZ TIPO 1 5KG")
                .direita(122, 10, "23,90")
                .em(132, "Supervisor: JO\xc3O DA SILVA          XX"),
            u"Cancelamento de Item"_s, u"         23,90"_s,
            u"ARROZ TIPO 1 5KG"_s + brancos(14) + u" Sup.JOÃO DA SILVA"_s + brancos(9) },
        // No "Supervisor: " in the record: the 22 characters from column 12.
        { registro("68", "ITEM").em(62, "FEIJAO").direita(122, 10, "5,00"), u"Cancelamento de Item"_s,
            u"          5,00"_s, u"FEIJAO"_s + brancos(24) + u" Sup.LIVRE DO PDV!"_s + brancos(9) },
        { registro("69", "MULTIPLICA").em(65, "0003").em(70, "Supervisor: ANA"),
            u"Multiplicação Autorizada"_s, u"   Qtde x 3,00"_s,
            u"MULTIPLICA"_s + brancos(12) + u"0003 Sup.ANA"_s },
        { registro("71"), u"Erro"_s, brancos(14), padrao },
        { registro("80"), u"Fechamento de Caixa"_s, brancos(14), padrao },
        { registro("66"), u"Cancelamento NFCe CTG"_s, brancos(14), padrao },
        { registro("67").direita(49, 10, "9,99"), u"Cancelamento NFCe"_s, brancos(14),
            u"DESCRI      9,99NTO"_s },
        { registro("60"), u"Fechamento de Caixa = Z"_s, brancos(14), padrao },
        { registro("99"), QString(), brancos(14), padrao },
        // Shorter than 43 characters: no description; shorter than 35: no time.
        { Linha(0).em(1, "04").em(35, "09:00:00"), u"Entrada Operador"_s, brancos(14), QString() },
        { Linha(0).em(1, "01 CURTO"), u"Entrou no Sistema"_s, brancos(14), QString() },
    };
    QList<QByteArray> registros;
    for (const Caso &c : casos)
        registros << c.registro;
    escreve(registros);

    // The terminal is typed as 1 and the file is named 001: the query works with the number filled
    // up to three digits.
    consulta(u"120824"_s, u"1"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();
    const QList<QStringList> grade = linhas();
    ASSERT_EQ(grade.size(), casos.size() + 2) << "the header, one row per record, one spare row";
    EXPECT_EQ(grade[0], kCabecalhos);
    for (int i = 0; i < casos.size(); ++i) {
        // Names the code and the grid row in a failure message, since the comparison below is the
        // same for each record.
        SCOPED_TRACE(
            QString::fromLatin1(casos[i].registro.left(2)).toStdString() + " row " + std::to_string(i + 1));
        // The times go by position: the last two cases are the short records, one with its own
        // time and one with none. A new case therefore has to go before those two.
        const QString hora
            = i == casos.size() - 1 ? QString() : (i == casos.size() - 2 ? u"09:00:00"_s : u"10:11:12"_s);
        EXPECT_EQ(grade[i + 1], (QStringList { casos[i].evento, hora, casos[i].valor, casos[i].descricao }));
    }
    EXPECT_EQ(grade.last(), (QStringList { QString(), QString(), QString(), QString() }));
}

TEST_F(LogPDVDia, GridOfTheQuery)
{
    // Ten records are enough to tell the row count from the record count: 10 + 2 = 12.
    QList<QByteArray> dez;
    for (int i = 0; i < 10; ++i)
        dez << registro("01");
    escreve(dez);
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(grade()->isVisible());
    EXPECT_TRUE(grade()->isEnabled());
    EXPECT_EQ(grade()->rowCount(), 12) << "10 lines: header, 10 records, one empty row";
    EXPECT_EQ(grade()->colCount(), 4);
    EXPECT_EQ(grade()->fixedRows(), 1);
    EXPECT_EQ(grade()->fixedCols(), 1);
    EXPECT_EQ(grade()->height(), 406);
    const QList<int> larguras { 170, 75, 75, 509 };
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grade()->colWidth(c), larguras[c]);

    // Every cell painted by row parity, the header row in the even colour.
    const QImage imagem = grade()->viewport()->grab().toImage();
    // Takes the colour 3 pixels in from the top right corner of a cell, away from its borders.
    // Column 1 is used because column 0 is the fixed one. The picture is of the viewport, so the
    // rectangle given by cellRect() can be used in it as it is.
    const auto cor = [&](int row) {
        const QRect r = grade()->cellRect(1, row);
        return imagem.pixelColor(r.right() - 3, r.top() + 3);
    };
    EXPECT_EQ(cor(0), QColor(166, 242, 245));
    EXPECT_EQ(cor(1), QColor(223, 248, 249));
    EXPECT_EQ(cor(2), QColor(166, 242, 245));
}

TEST_F(LogPDVDia, AValueThatIsNoNumberStopsTheListingThere)
{
    // The third record has a letter in its amount. Four records lay out six rows; rows 1 and 2 are
    // filled, and row 3 stays wholly blank although its code and time are readable. Row 4 is blank
    // because the listing has ended, row 5 because it is the spare one.
    escreve({ registro("11", "").direita(43, 10, "10,00"), registro("01"),
        registro("09").direita(49, 10, "12,A0"), registro("01") });
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    const QList<QStringList> grade = linhas();
    ASSERT_EQ(grade.size(), 6);
    EXPECT_EQ(grade[1][0], u"Fundo de Caixa"_s);
    EXPECT_EQ(grade[2][0], u"Entrou no Sistema"_s);
    for (int r = 3; r < 6; ++r)
        EXPECT_EQ(grade[r], (QStringList { QString(), QString(), QString(), QString() })) << "row " << r;
}

TEST_F(LogPDVDia, AListingShowsNothingOfTheQueryBefore)
{
    // Five records, so that the shorter listing below falls on rows that have held text: its rows
    // 2 to 4 showed "Abertura de Caixa", "Entrada Operador" and "Saída Operador" before.
    escreve({ registro("01"), registro("03"), registro("04"), registro("06"), registro("80") });
    consulta(u"120824"_s, u"001"_s);
    // Makes sure the first listing really filled the grid to its last record; without that, the
    // blank rows checked further down would prove nothing.
    ASSERT_EQ(grade()->cell(0, 5), u"Fechamento de Caixa"_s);

    // Another terminal whose listing stops at its second record: the rows it
    // lays out and does not reach are empty, not the first terminal's events.
    ASSERT_TRUE(diapdv::grava(gravacao() + u"240812/Log-240812-002.Log"_s,
        { registro("03"), registro("09").direita(49, 10, "12,A0"), registro("01") }));
    consulta(u"120824"_s, u"002"_s);
    const QList<QStringList> grade = linhas();
    ASSERT_EQ(grade.size(), 5);
    EXPECT_EQ(grade[1][0], u"Abertura de Caixa"_s);
    for (int r = 2; r < 5; ++r)
        EXPECT_EQ(grade[r], (QStringList { QString(), QString(), QString(), QString() })) << "row " << r;
}

TEST_F(LogPDVDia, DayFileFoundThroughItsArqStandIn)
{
    const QString arq = gravacao() + u"240812/Log-240812-001.Arq"_s;
    ASSERT_TRUE(diapdv::grava(arq, { registro("01"), registro("03") }));
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();
    EXPECT_EQ(grade()->cell(0, 2), u"Abertura de Caixa"_s);
    EXPECT_EQ(le(log()), le(arq)) << "the .Arq is copied to the .Log name, and the copy stays";

    // The next query reads the .Log itself.
    ASSERT_TRUE(diapdv::grava(arq, { registro("80") }));
    // The .Arq now holds one record of another event, so the two sources can be told apart: the
    // two records of the earlier copy give 2 + 2 rows and "Entrou no Sistema" first.
    consulta(u"120824"_s, u"001"_s);
    EXPECT_EQ(grade()->cell(0, 1), u"Entrou no Sistema"_s);
    EXPECT_EQ(grade()->rowCount(), 4);
}

TEST_F(LogPDVDia, MissingEmptyAndUncopiableDayFilesAreTold)
{
    // Neither the .Log nor its .Arq.
    consulta(u"120824"_s, u"001"_s);
    // The day folder exists and the terminal's file does not, so the focus goes to the terminal
    // field. An empty file, further down, sends it to the date instead.
    esperaMensagem(u"Não Encontramos Log do PDV na Data"_s, u" Localização Arquivo "_s);
    EXPECT_EQ(focado(), get("edtPDV"));
    EXPECT_FALSE(grade()->isVisible());

    // A listing, then an empty file: the grid is not refilled.
    escreve({ registro("01") });
    consulta(u"120824"_s, u"001"_s);
    ASSERT_EQ(grade()->cell(0, 1), u"Entrou no Sistema"_s);
    escreve({});
    consulta(u"120824"_s, u"001"_s);
    esperaMensagem(
        u"Não Achei Registros no Log de Eventos na Data"_s, u" Data, PDV, Log de Eventos do PDV"_s);
    EXPECT_EQ(focado(), get("edtData"));
    EXPECT_EQ(grade()->cell(0, 1), u"Entrou no Sistema"_s);

    // An .Arq that cannot be copied is not an empty day.
    ilegivel(gravacao() + u"240812/Log-240812-002.Arq"_s);
    consulta(u"120824"_s, u"002"_s);
    ASSERT_EQ(dialogs.shown.size(), 1);
    // Only the start of the text is compared, because the error number behind "ERR" depends on the
    // system.
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(u"Não Consegui Copiar o Arquivo .Arq do PDV na Data (ERR"_s))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(dialogs.shown[0].caption, u" Localização Arquivo "_s);
    EXPECT_EQ(focado(), get("edtPDV"));
    // A .Log left behind by the failed copy would be taken for the day's file by the next query,
    // which reads the .Log before it looks at the .Arq.
    EXPECT_FALSE(QFile::exists(gravacao() + u"240812/Log-240812-002.Log"_s));
}

} // namespace
