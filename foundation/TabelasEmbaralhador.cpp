#include "foundation/TabelasEmbaralhador.h"

#include "foundation/FuncEmbaralhador.h"

using namespace Qt::Literals::StringLiterals;

namespace TFuncGerais::TabelasEmbaralhador {

// Plain alphabet: "A".."Z", "Ç", "Ã", the digits, the blank, ". - / @ _", then "a".."z".
const QString ConfiguracaoTabelaSn2
    = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C7\u00C30123456789 .-/@_abcdefghijklmnopqrstuvwxyz"_s;
const QString ConfiguracaoSenhaImp2
    = u"9vMB_q4&tm8GKeLVJ12U5$QnlWpTo!jfsikz-7drEHD+FIOSC*bRy0Xxc6gYNhPAu%3wZa"_s;
const QString ConfiguracaoSenhaPar2
    = u"FNdncRuCAtE-9yJS!q&13MwjZiPgDBOm+Lf6o57Tk_hQXW%selp804zbaKGU$vxVI2YH*r"_s;

// Plain alphabet: "A".."Z", "Ç", "Ã", the digits, the blank, ". - / @ _".
// These values stand in for the terminal program's tables: replace all three
// with the terminals' own before Pervista edits an installation's master files.
const QString ArquivosMestreTabelaSn = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C7\u00C30123456789 .-/@_"_s;
const QString ArquivosMestreSenhaImp = u"7IKR2_5$VU0HCJTD9AQPSLWZ1GO6!+3&NXM-B8%E*4FY"_s;
const QString ArquivosMestreSenhaPar = u"+Q4*16SDT2NG8Z%R05JKA-3_!EMLBF7IXUOH9CVPWY$&"_s;

} // namespace TFuncGerais::TabelasEmbaralhador

namespace TFuncGerais {

void AtribuiTabelasConfiguracao()
{
    pTabelaSn2 = TabelasEmbaralhador::ConfiguracaoTabelaSn2;
    pSenhaImp2 = TabelasEmbaralhador::ConfiguracaoSenhaImp2;
    pSenhaPar2 = TabelasEmbaralhador::ConfiguracaoSenhaPar2;
}

void AtribuiTabelasArquivosMestre()
{
    pTabelaSn = TabelasEmbaralhador::ArquivosMestreTabelaSn;
    pSenhaImp = TabelasEmbaralhador::ArquivosMestreSenhaImp;
    pSenhaPar = TabelasEmbaralhador::ArquivosMestreSenhaPar;
}

} // namespace TFuncGerais
