/*
 * Pairs each enumeration of a coded field with two conversions: a named function that gives the
 * layout's code and a StrToEnum overload that reads a code back. The structures of DocumentoNFe
 * hold these enumerations, so code that works on a document compares names and not code strings.
 * The enumerators carry no explicit numbers: their positions follow the order of declaration and
 * are not the layout's codes. A value added here therefore needs its code in both directions of
 * the conversion, and a value moved to the front changes what a zero-initialised field means.
 */
#pragma once

#include <QString>

#include "platform/nfe/Configuracoes.h"

// The enumerations of a document's coded fields and their converters to and
// from the layout's codes. An enumeration whose field the layout lets a
// document leave out begins with `Vazio` (code ""), which is also what a
// document without the field holds; the others begin with their first code,
// as the component's freshly created documents do. The environment and the
// emission type are the component's own TpcnTipoAmbiente and TpcnTipoEmissao.

namespace nfe {

// There is no Vazio here, so a document without the field reads as Vista. GrupoIde::indPag holds
// Vista for a 4.00 document, which does not carry the field there; Vista alone does not prove that
// the document stated it.
enum class TpcnIndicadorPagamento { Vista, Prazo, Outras };
enum class TpcnTipoNFe { Entrada, Saida };
// Normal stands at position 0 while its layout code is "1", so a cast to int would give a number
// one too low.
enum class TpcnFinalidadeNFe { Normal, Complementar, Ajuste, Devolucao, Credito, Debito };
enum class TpcnTipoImpressao { SemDanfe, Retrato, Paisagem, Simplificado, NFCe, MensagemEletronica };
enum class TpcnProcessoEmissao {
    AplicativoContribuinte,
    AvulsaFisco,
    AvulsaContribuinteSite,
    AplicativoFisco
};
enum class TpcnECFModRef { Vazio, ECF2B, ECF2C, ECF2D };
// GrupoEmit starts with SimplesNacional, so that value may also mean that no CRT has been read.
enum class TpcnCRT { SimplesNacional, SimplesExcessoReceita, RegimeNormal, MEI };
// SemFrete stands at position 5 but its layout code is "9": the codes have a gap that the
// positions do not show.
enum class TpcnModalidadeFrete {
    ContaEmitente,
    ContaDestinatario,
    ContaTerceiros,
    ProprioRemetente,
    ProprioDestinatario,
    SemFrete
};
enum class TpcnIndicadorProcesso { SEFAZ, JusticaFederal, JusticaEstadual, SecexRFB, CONFAZ, Outros };
// The first value is the one that keeps an item out of the total, so GrupoProd::IndTot must be set
// for the item to count as part of it.
enum class TpcnIndicadorTotal { NaoCompoe, Compoe };
enum class TpcnTipoOperacao { Outros, VendaConcessionaria, FaturamentoDireto, VendaDireta };
enum class TpcnCondicaoVeiculo { Acabado, Inacabado, SemiAcabado };
enum class TpcnTipoArma { UsoPermitido, UsoRestrito };
enum class TpcnOrigemMercadoria {
    Nacional,
    EstrangeiraImportacaoDireta,
    EstrangeiraMercadoInterno,
    NacionalImportacaoAcima40,
    NacionalProcessosBasicos,
    NacionalImportacaoAte40,
    EstrangeiraImportacaoDiretaSemSimilar,
    EstrangeiraMercadoInternoSemSimilar,
    NacionalImportacaoAcima70
};
// GrupoICMS holds both this type and TpcnCSOSNIcms, each starting as Vazio, so a reader can tell
// which of the two codes an item gave. The digits in a name are the code, not the position: cst10
// is the fourth enumerator, at position 3.
enum class TpcnCSTIcms {
    Vazio,
    cst00,
    cst02,
    cst10,
    cst15,
    cst20,
    cst30,
    cst40,
    cst41,
    cst50,
    cst51,
    cst53,
    cst60,
    cst61,
    cst70,
    cst90
};
enum class TpcnCSOSNIcms {
    Vazio,
    csosn101,
    csosn102,
    csosn103,
    csosn201,
    csosn202,
    csosn203,
    csosn300,
    csosn400,
    csosn500,
    csosn900
};
// Vazio shifts the others by one: MargemValorAgregado is at position 1 although its code is "0".
// Vazio keeps a missing modBC distinct from that code.
enum class TpcnDeterminacaoBaseIcms { Vazio, MargemValorAgregado, Pauta, PrecoTabelado, ValorOperacao };
enum class TpcnDeterminacaoBaseIcmsST {
    Vazio,
    PrecoTabelado,
    ListaNegativa,
    ListaPositiva,
    ListaNeutra,
    MargemValorAgregado,
    Pauta,
    ValorOperacao
};
enum class TpcnCSTIpi {
    Vazio,
    ipi00,
    ipi01,
    ipi02,
    ipi03,
    ipi04,
    ipi05,
    ipi49,
    ipi50,
    ipi51,
    ipi52,
    ipi53,
    ipi54,
    ipi55,
    ipi99
};
// PIS and COFINS share their situation codes.
enum class TpcnCSTPis {
    Vazio,
    pis01,
    pis02,
    pis03,
    pis04,
    pis05,
    pis06,
    pis07,
    pis08,
    pis09,
    pis49,
    pis50,
    pis51,
    pis52,
    pis53,
    pis54,
    pis55,
    pis56,
    pis60,
    pis61,
    pis62,
    pis63,
    pis64,
    pis65,
    pis66,
    pis67,
    pis70,
    pis71,
    pis72,
    pis73,
    pis74,
    pis75,
    pis98,
    pis99
};
// The values run parallel to TpcnCSTPis, from position 1 (pis01, cof01) to position 33 (pis99,
// cof99). They are separate types, so one cannot be assigned to the other by mistake; a new shared
// code has to be added to both lists.
enum class TpcnCSTCofins {
    Vazio,
    cof01,
    cof02,
    cof03,
    cof04,
    cof05,
    cof06,
    cof07,
    cof08,
    cof09,
    cof49,
    cof50,
    cof51,
    cof52,
    cof53,
    cof54,
    cof55,
    cof56,
    cof60,
    cof61,
    cof62,
    cof63,
    cof64,
    cof65,
    cof66,
    cof67,
    cof70,
    cof71,
    cof72,
    cof73,
    cof74,
    cof75,
    cof98,
    cof99
};
// The ISS situation of an item taxed by the municipality (indISS).
enum class TpcnIndicadorISS {
    Vazio,
    Exigivel,
    NaoIncidencia,
    Isencao,
    Exportacao,
    Imunidade,
    SuspensaDecisaoJudicial,
    SuspensaProcessoAdministrativo
};

// The layout's code of each value ("1", "02", "2B"...); "" for Vazio.
QString TpAmbToStr(TpcnTipoAmbiente v);
// Each function takes a scoped enumeration or one of the component's own types, so a value of
// another enumeration declared here does not convert and fails to compile.
QString TpEmisToStr(TpcnTipoEmissao v);
QString IndpagToStr(TpcnIndicadorPagamento v);
QString tpNFToStr(TpcnTipoNFe v);
QString FinNFeToStr(TpcnFinalidadeNFe v);
QString TpImpToStr(TpcnTipoImpressao v);
QString procEmiToStr(TpcnProcessoEmissao v);
QString ECFModRefToStr(TpcnECFModRef v);
QString CRTToStr(TpcnCRT v);
QString modFreteToStr(TpcnModalidadeFrete v);
QString indProcToStr(TpcnIndicadorProcesso v);
QString indTotToStr(TpcnIndicadorTotal v);
QString tpOPToStr(TpcnTipoOperacao v);
QString condVeicToStr(TpcnCondicaoVeiculo v);
QString tpArmaToStr(TpcnTipoArma v);
QString OrigToStr(TpcnOrigemMercadoria v);
QString CSTICMSToStr(TpcnCSTIcms v);
QString CSOSNIcmsToStr(TpcnCSOSNIcms v);
QString modBCToStr(TpcnDeterminacaoBaseIcms v);
QString modBCSTToStr(TpcnDeterminacaoBaseIcmsST v);
QString CSTIPIToStr(TpcnCSTIpi v);
QString CSTPISToStr(TpcnCSTPis v);
QString CSTCOFINSToStr(TpcnCSTCofins v);
QString indISSToStr(TpcnIndicadorISS v);

// The value of a layout code; false (and `valor` untouched) for a code the
// layout does not list.
bool StrToEnum(const QString &codigo, TpcnTipoAmbiente &valor);
// The type of `valor` alone selects the overload and so the code list: "1" means one thing for a
// TpcnTipoNFe and another for a TpcnCRT. Test the result before using `valor`, because after a
// failure it still holds whatever it had before the call.
bool StrToEnum(const QString &codigo, TpcnTipoEmissao &valor);
bool StrToEnum(const QString &codigo, TpcnIndicadorPagamento &valor);
bool StrToEnum(const QString &codigo, TpcnTipoNFe &valor);
bool StrToEnum(const QString &codigo, TpcnFinalidadeNFe &valor);
bool StrToEnum(const QString &codigo, TpcnTipoImpressao &valor);
bool StrToEnum(const QString &codigo, TpcnProcessoEmissao &valor);
bool StrToEnum(const QString &codigo, TpcnECFModRef &valor);
bool StrToEnum(const QString &codigo, TpcnCRT &valor);
bool StrToEnum(const QString &codigo, TpcnModalidadeFrete &valor);
bool StrToEnum(const QString &codigo, TpcnIndicadorProcesso &valor);
bool StrToEnum(const QString &codigo, TpcnIndicadorTotal &valor);
bool StrToEnum(const QString &codigo, TpcnTipoOperacao &valor);
bool StrToEnum(const QString &codigo, TpcnCondicaoVeiculo &valor);
bool StrToEnum(const QString &codigo, TpcnTipoArma &valor);
bool StrToEnum(const QString &codigo, TpcnOrigemMercadoria &valor);
bool StrToEnum(const QString &codigo, TpcnCSTIcms &valor);
bool StrToEnum(const QString &codigo, TpcnCSOSNIcms &valor);
bool StrToEnum(const QString &codigo, TpcnDeterminacaoBaseIcms &valor);
bool StrToEnum(const QString &codigo, TpcnDeterminacaoBaseIcmsST &valor);
bool StrToEnum(const QString &codigo, TpcnCSTIpi &valor);
bool StrToEnum(const QString &codigo, TpcnCSTPis &valor);
bool StrToEnum(const QString &codigo, TpcnCSTCofins &valor);
bool StrToEnum(const QString &codigo, TpcnIndicadorISS &valor);

} // namespace nfe
