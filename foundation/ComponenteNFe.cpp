/*
 * Fills an NF-e component's Configuracoes from the text fields of the configuration object, group
 * by group: certificate, general, web services, TLS type and folders. Numeric texts pass through
 * the caller's `numero`, so the caller decides how bad text is handled. Settings with no field in
 * the configuration object get fixed values here, which overwrite whatever the component held
 * before.
 */
#include "foundation/ComponenteNFe.h"

#include "foundation/ObjetoIni.h"
#include "platform/nfe/TACBrNFe.h"

using namespace Qt::StringLiterals;

namespace TFuncGerais {

void AplicaConfiguracaoNFe(
    const TObjetoIni &o, TACBrNFe &nfe, const std::function<int(const QString &)> &numero)
{
    TConfiguracoes &c = nfe.Configuracoes;

    // File and password are emptied so that the serial number alone identifies the certificate.
    c.Certificados.ArquivoPFX.clear();
    c.Certificados.Senha.clear();
    c.Certificados.NumeroSerie = o.xNumSerieCert;
    nfe.SSL.DescarregarCertificado();

    // These casts check no range: `numero` has to return a number that the enumeration knows.
    c.Geral.SSLLib = TSSLLib(numero(o.xSSLLib));
    c.Geral.SSLCryptLib = TSSLCryptLib(numero(o.xCryptLib));
    c.Geral.SSLHttpLib = TSSLHttpLib(numero(o.xHttpLib));
    c.Geral.SSLXmlSignLib = TSSLXmlSignLib(numero(o.xXmlSignLib));
    c.Geral.ExibirErroSchema = true;
    c.Geral.RetirarAcentos = true;
    c.Geral.FormatoAlerta = u"TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."_s;
    c.Geral.FormaEmissao = TpcnTipoEmissao(numero(o.xFormaEmissao));
    c.Geral.ModeloDF = TpcnModeloDF(numero(o.xModeloDF));
    c.Geral.VersaoDF = TpcnVersaoDF(numero(o.xVersaoDF));
    c.Geral.IdCSC = o.xIdCSC;
    c.Geral.CSC = o.xCSC;
    c.Geral.Salvar = true;

    c.WebServices.UF = o.Emit_Estado;
    // The comparison is exact, so an empty text or "01" also selects production.
    c.WebServices.Ambiente = o.TipoAbiente == u"1" ? taHomologacao : taProducao;
    c.WebServices.Visualizar = false;
    c.WebServices.Salvar = false;
    c.WebServices.AjustaAguardaConsultaRet = false;
    c.WebServices.AguardarConsultaRet = numero(o.xAguardar);
    c.WebServices.Tentativas = numero(o.xTentativas);
    c.WebServices.IntervaloTentativas = numero(o.xIntervalo);
    c.WebServices.TimeOut = numero(o.xTime_Out);
    c.WebServices.ProxyHost = o.Proxy_Host;
    c.WebServices.ProxyPort = o.Proxy_Porta;
    c.WebServices.ProxyUser = o.Proxy_Usuario;
    c.WebServices.ProxyPass = o.Proxy_Senha;

    // If `numero` raises here, the folder settings below keep their former values.
    nfe.SSL.SSLType = TSSLType(numero(o.xSSLType));

    c.Arquivos.Salvar = false;
    c.Arquivos.SepararPorMes = false;
    c.Arquivos.AdicionarLiteral = false;
    c.Arquivos.EmissaoPathNFe = false;
    c.Arquivos.SalvarEvento = false;
    c.Arquivos.SepararPorCNPJ = false;
    c.Arquivos.SepararPorModelo = false;
    // Two folders serve four paths: Salva_XMLS for the first and PathNFe, Salva_Cancel for PathInu
    // and PathEvento.
    c.Arquivos.PathSalvar = o.Salva_XMLS;
    c.Arquivos.PathSchemas = o.Pasta_Schemas;
    c.Arquivos.PathNFe = o.Salva_XMLS;
    c.Arquivos.PathInu = o.Salva_Cancel;
    c.Arquivos.PathEvento = o.Salva_Cancel;
}

} // namespace TFuncGerais
