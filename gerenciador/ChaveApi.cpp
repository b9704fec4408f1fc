#include "gerenciador/ChaveApi.h"

#include <exception>

#include "foundation/FuncConfiguracao.h"
#include "foundation/ObjetoIni.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/rtl/Strings.h"

using namespace Qt::Literals::StringLiterals;

namespace ChaveApi {

int Grava(QTextStream &entrada, QTextStream &saida)
{
    const QString chave = rtl::Trim(entrada.readLine());
    if (chave.isEmpty()) {
        saida << u"Nenhuma chave na entrada padrão: nada foi gravado."_s << Qt::endl;
        return 1;
    }
    try {
        TFuncGerais::AtribuiTabelasConfiguracao();
        TFuncGerais::GravaValorIniFile(&TObjetoIni::Chave_API, chave);
    } catch (const std::exception &e) {
        saida << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    saida
        << u"Chave do backend gravada em %1 (SERVIDORWEB, Chave_API); vale a partir da próxima partida do Gerenciador."_s
               .arg(TFuncGerais::ArquivoConfiguracao())
        << Qt::endl;
    return 0;
}

} // namespace ChaveApi
