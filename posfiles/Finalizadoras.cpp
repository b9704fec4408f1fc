/*
 * Keeps the global payment-type table that starts out from a configuration file or a built-in
 * list, and builds single records in the same fixed layout. VerificaFinalizadoras sizes the table
 * from the file's line count, then LeFinalizadora fills the entries already there. LeFinalizadora
 * never grows the list, so it must run on a table sized beforehand. The count and the list are
 * separate globals and have to change together.
 */
#include "posfiles/Finalizadoras.h"

#include "foundation/FuncArquivos.h"
#include "foundation/FuncIdentificadores.h"
#include "foundation/ObjetoIni.h"
#include "posfiles/ArquivosMestre.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

QStringList Public_VetFin;
int Public_QtdFinalizadoras = 0;

namespace Finalizadoras {

namespace {

void usaTabelaPadrao()
{
    Public_VetFin = TabelaPadrao();
    // Entry 0 is the header and is not counted: six records give a count of 5.
    Public_QtdFinalizadoras = int(Public_VetFin.size()) - 1;
}

} // namespace

QStringList TabelaPadrao()
{
    return {
        QStringLiteral("000Header              01TN00000000"),
        QStringLiteral("001Dinheiro            01TN00000000"),
        QStringLiteral("002Cheque              02NN00000000"),
        QStringLiteral("003TEF Crédito         08NN00000000"),
        QStringLiteral("004TEF Débito          08NN00000000"),
        QStringLiteral("005Outras              09NN00000000"),
    };
}

bool VerificaFinalizadoras()
{
    // Without a read folder the name would be looked up wherever the process
    // happens to run.
    const QString leitura = ClObjetoIni == nullptr ? QString() : rtl::Trim(ClObjetoIni->Leitura);
    if (leitura.isEmpty()) {
        usaTabelaPadrao();
        return true;
    }
    const QString arquivo = rtl::withSeparator(leitura) + QStringLiteral("Fin.Cnf");
    if (!rtl::fileExists(arquivo)) {
        usaTabelaPadrao();
        return true;
    }
    Public_QtdFinalizadoras = TFuncGerais::ContaRegistros(arquivo);
    // One entry more than the lines counted, because entry 0 stays empty here: 3 lines give 4
    // entries, filled from 1 to 3.
    Public_VetFin = QStringList(Public_QtdFinalizadoras + 1);
    // The prefix covers both failure texts, "ERR.Não Encontrado" and "ERRO de Acesso.". The
    // built-in table then replaces list and count together, so no half-filled table remains.
    if (LeFinalizadora(arquivo).startsWith(QLatin1String("ERR")))
        usaTabelaPadrao();
    return true;
}

QString LeFinalizadora(const QString &lArquivo)
{
    if (!rtl::fileExists(lArquivo))
        return QStringLiteral("ERR.Não Encontrado");
    rtl::TextLineReader reader;
    if (!reader.open(lArquivo))
        return TFuncGerais::ErroDeAcesso(lArquivo);
    // At least one read is tried even when the table has no room: an unreadable
    // file counts zero lines and must still be told from an empty one.
    qsizetype entrada = 1;
    QString linha;
    while (reader.readLine(linha) && entrada < Public_VetFin.size())
        Public_VetFin[entrada++] = rtl::Trim(linha);
    // The loop ends alike at the end of the file, on a full table and on a failed read; only the
    // error text tells the failure apart.
    if (!reader.error().isEmpty())
        return TFuncGerais::ErroDeAcesso(lArquivo);
    return QStringLiteral("OK");
}

QStringList TiposNFCe()
{
    // An entry can be passed whole as the tipo of Registro, which takes its first two characters:
    // "03=Cartão de Crédito" gives "03".
    return { QStringLiteral("01=Dinheiro"), QStringLiteral("02=Cheque"),
        QStringLiteral("03=Cartão de Crédito"), QStringLiteral("04=Cartão de Débito"),
        QStringLiteral("05=Crédito Loja"), QStringLiteral("10=Vale Alimentação"),
        QStringLiteral("11=Vale Refeição"), QStringLiteral("12=Vale Presente"),
        QStringLiteral("13=Vale Combustível"), QStringLiteral("99=Outros") };
}

QStringList RegistrosFixos()
{
    return { QStringLiteral("001Dinheiro            01TN00000001"),
        QStringLiteral("002Cheque              02NN00000002") };
}

QString Registro(const QString &codigo, const QString &descricao, const QString &tipo, bool troco,
    bool contraVale, const QString &bin)
{
    const QString digitosBin = TFuncGerais::So_NumerosT(bin);
    // The pieces add up to 3 + 20 + 2 + 1 + 1 + 6 + 2 = 35 characters. Code 001, "Dinheiro", type
    // 01, change, no voucher and an empty BIN give the first record of RegistrosFixos.
    return TFuncGerais::ZeroEsquerda(codigo, 3) + TFuncGerais::CompletaBrancosDireita(descricao, 20)
        + rtl::Copy(tipo, 1, 2) + (troco ? u'T' : u'N') + (contraVale ? u'E' : u'N')
        + TFuncGerais::ZeroEsquerda(digitosBin, 6) + rtl::Copy(tipo, 1, 2);
}

} // namespace Finalizadoras
