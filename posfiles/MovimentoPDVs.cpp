/*
 * Compares a terminal's sales figures from several sources and adds up the day over a list of
 * terminals. The figures travel through global day totals: ConfereArquivos and the XML census run
 * first, then the results are copied out. The globals hold one terminal at a time, so each must be
 * copied before the next terminal is worked on.
 */
#include "posfiles/MovimentoPDVs.h"

#include "foundation/FuncArquivos.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/CensoXml.h"
#include "posfiles/NomesXml.h"
#include "posfiles/RelatorioZ.h"
#include "posfiles/TotaisDia.h"

using namespace Qt::StringLiterals;
using rtl::Currency;

namespace MovimentoPDVs {

namespace {

// The census of the terminal, and what its NFC-e files total net of the
// cancelled ones (a cancellation without its note counts for nothing).
Currency censo(const QString &dia, const QString &pdv)
{
    // Must come before the subtraction, which reads the totals this call leaves behind. The result
    // is ignored because it is always true; a failure arrives as an exception.
    TFuncGerais::Le_XMLs(NomeXml::PastaDia(dia) + u"*.*"_s, pdv);
    const Currency liquido = pXML_Cp_tot - pXML_Vl_CAN;
    // Issued 100 less cancelled 120 gives 0, not -20.
    return liquido < Currency() ? Currency() : liquido;
}

} // namespace

Fontes ConfereFontes(const QString &dia, const QString &pdv)
{
    TFuncGerais::ConfereArquivos(dia, pdv);
    Fontes f;
    f.liquidoNFCe = censo(dia, pdv);
    f.vendasLog = pLg_Cp_Tot;
    f.cuponsLog = pLg_Cp_Qt;
    f.vendasCupons = pCp_Cp_tot;
    f.cuponsCupons = pCp_Cp_Qt;
    f.vendasFlash = pFl_Cp_Tot;
    f.cuponsFlash = pFl_Cp_Qt;
    f.cuponsNFCe = pXML_Cp_Qt;
    return f;
}

QStringList Terminais()
{
    const QString lista = rtl::withSeparator(TFuncGerais::Gravacao()) + u"PDV.Cnf"_s;
    QStringList linhas(TFuncGerais::ContaRegistros(lista) + 1);
    const int k = TFuncGerais::Joga_Caixas(linhas, lista);
    // A blank line names no terminal: kept, it would take a terminal's place
    // in the sorted list.
    QStringList terminais;
    for (int i = 0; i < k; ++i)
        if (!rtl::Trim(linhas[i]).isEmpty())
            terminais << linhas[i];
    TFuncGerais::SortArray(terminais);
    return terminais;
}

Totais Movimento(const QString &dia, const QStringList &terminais,
    const std::function<void(const MovimentoPDV &)> &porTerminal)
{
    Totais totais;
    for (const QString &pdv : terminais) {
        pXML_Cp_Qt = 0;
        pXML_Vl_CAN = {};
        TFuncGerais::ConfereArquivos(dia, pdv);
        const Currency liquido = censo(dia, pdv);

        MovimentoPDV m;
        m.pdv = pdv;
        m.vendas = pFl_Cp_Tot;
        m.cancelado = pXML_Vl_CAN;
        m.clientes = pFl_Cp_Qt - pFl_Cp_CAN;
        if (m.vendas != Currency() && m.clientes != 0)
            m.ticket = m.vendas / Currency::fromInt(m.clientes);
        // A net of zero never counts as a difference, so a terminal without NFC-e value is not
        // flagged. Otherwise one mismatch is enough: net 90, flash 90 and coupons 80 is divergent.
        m.divergente = liquido != Currency() && (liquido != pFl_Cp_Tot || liquido != pCp_Cp_tot);
        // The file is looked up just for a divergent terminal; for the others temZ stays false
        // even if a Z report exists.
        m.temZ = m.divergente && rtl::fileExists(NomeXml::PastaDia(dia) + RelatorioZ::Nome(dia, pdv));

        totais.vendas += m.vendas;
        totais.cancelado += m.cancelado;
        totais.clientes += m.clientes;
        // Worked from the sums, not from the tickets: 100 over 4 clients and 50 over 1 give 150 /
        // 5 = 30, while averaging the tickets would give 37.5.
        totais.media = totais.clientes == 0 ? Currency() : totais.vendas / Currency::fromInt(totais.clientes);
        porTerminal(m);
    }
    return totais;
}

} // namespace MovimentoPDVs
