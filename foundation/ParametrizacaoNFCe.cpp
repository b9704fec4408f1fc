/*
 * Carries settings between the configuration object, the NF-e component and the data module, and
 * tests each side. ConfiguracaoNFCe copies the object into ACBrNFe1, which the status test and the
 * certificate notice then use, so edits to the object reach them through it. The database test
 * runs the other way first: it writes the typed values into the object, then passes them on
 * through Parametriza. The object and the data module are globals, and a missing one raises an
 * exception at the point of use.
 */
#include "foundation/ParametrizacaoNFCe.h"

#include <QFile>
#include <QSqlError>

#include <stdexcept>

#include "foundation/ComponenteNFe.h"
#include "foundation/Data_Modulo1.h"
#include "foundation/FuncArquivos.h"
#include "foundation/FuncIdentificadores.h"
#include "foundation/ObjetoIni.h"
#include "platform/nfe/ACBrUtil.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

using namespace Qt::StringLiterals;

namespace {

TObjetoIni &objeto()
{
    if (!ClObjetoIni)
        throw std::logic_error("ClObjetoIni não criado");
    return *ClObjetoIni;
}

TDataModulo1 &modulo()
{
    if (!DataModulo1)
        throw std::logic_error("DataModulo1 não criado");
    return *DataModulo1;
}

void mensagem(const QString &texto, const QString &titulo)
{
    rtl::dialogs().information(texto, titulo);
}

// Also handed to AplicaConfiguracaoNFe as its converter, so a malformed coded setting and a
// malformed port fail alike, with an exception instead of a silent 0.
int inteiro(const QString &valor)
{
    return rtl::StrToInt(valor);
}

// Each exchange file by the name it was written under, as the call reported it.
void apagaArquivos(const QStringList &arquivos)
{
    for (const QString &arquivo : arquivos)
        QFile::remove(arquivo);
}

} // namespace

void TParametrizacaoNFCe::ConfiguracaoNFCe()
{
    // The form's design values, which the copy below does not replace.
    ACBrNFe1.Configuracoes.Geral.AtualizarXMLCancelado = true;
    ACBrNFe1.Configuracoes.WebServices.QuebradeLinha = u"|"_s;
    ACBrNFe1.Configuracoes.Geral.VersaoQRCode = veqr000;
    TFuncGerais::AplicaConfiguracaoNFe(objeto(), ACBrNFe1, inteiro);
}

void TParametrizacaoNFCe::Parametriza()
{
    const TObjetoIni &o = objeto();
    pDatabaseNome = o.BancoNome;
    pDatabaseEndereco = o.BancoEndereco;
    pDatabaseUsuario = o.BancoUsuario;
    pDatabaseSenha = o.BancoSenha;
    // Converted last: when it raises, the four texts above are already assigned and pPorta keeps
    // its former value.
    pPorta = inteiro(o.BancoPorta);
}

bool TParametrizacaoNFCe::Conecta()
{
    QSqlDatabase &conexao = modulo().FDConnection1;
    if (conexao.isOpen())
        return true;
    if (conexao.open())
        return true;
    // Taken before anything else touches the connection, since lastError() reflects only its
    // latest operation.
    const QSqlError erro = conexao.lastError();
    if (TFuncGerais::ErroAutenticacaoBanco(erro))
        mensagem(u"Parâmetros de conexão com o Banco de Dados incorretos."_s, QString());
    else
        mensagem(u"Tentativa de Conexão com Banco-Conecta()"_s, TFuncGerais::MensagemErroBanco(erro));
    return false;
}

bool TParametrizacaoNFCe::Desconecta()
{
    TDataModulo1 &m = modulo();
    // The connection's real state overrules a false from the data module: the message appears only
    // when both say it is still open.
    if (m.Desconecta() || !m.FDConnection1.isOpen())
        return true;
    mensagem(u"Tentativa de DesConexão com Banco-Desconecta()"_s, QString());
    return false;
}

void TParametrizacaoNFCe::TestaConexaoBanco(
    const QString &endereco, const QString &nome, const QString &usuario, const QString &senha)
{
    const QString alvo = rtl::Trim(endereco);
    if (alvo.size() < 5) {
        mensagem(u"Defina o Endereço do Servidor"_s, QString());
        return;
    }
    bool alcancado = false;
    if (alvo.size() > 5) {
        try {
            // An exception from the ping counts as no answer, so the user gets the unreachable
            // message below instead of an error.
            alcancado = TFuncGerais::Ping(alvo, 6, 16);
        } catch (...) {
            alcancado = false;
        }
    }
    if (!alcancado) {
        mensagem(u"Não consegui acesso ao endereço "_s + alvo, QString());
        return;
    }

    // Nothing was written before this point, so an unreachable address leaves the object
    // untouched. From here on the new values stay in it even if the connection fails. The port is
    // not among the arguments; Parametriza takes it from the object.
    TObjetoIni &o = objeto();
    o.BancoEndereco = alvo;
    o.BancoNome = rtl::Trim(nome);
    o.BancoUsuario = rtl::Trim(usuario);
    o.BancoSenha = rtl::Trim(senha);
    Parametriza();
    TDataModulo1 &m = modulo();
    m.ParametrizaServidor();
    if (!m.Conecta()) {
        mensagem(u"Sem Conexão com o Banco de Dados"_s, QString());
        return;
    }
    mensagem(u"Acesso ao Endereço do Servidor OK"_s, QString());
    // No else is needed, because Conecta shows its own message on failure.
    if (Conecta())
        mensagem(u"Conexão com o Banco de Dados OK"_s, u"Conexão ao Banco de Dados"_s);
    Desconecta();
}

void TParametrizacaoNFCe::TestaStatusServico()
{
    TNFeStatusServico &status = ACBrNFe1.WebServices.StatusServico;
    try {
        status.Executar();
    } catch (...) {
        // Deleted before the rethrow, which passes on the original exception with its type intact.
        apagaArquivos(status.ArquivosSalvos);
        throw;
    }
    mensagem(u"Status: "_s + QString::number(status.cStat) + u' ' + status.xMotivo, u"Status Web Services"_s);
    // Runs once the message is closed, so the files are still on disk while it is shown.
    apagaArquivos(status.ArquivosSalvos);
}

std::optional<TParametrizacaoNFCe::TCertificado> TParametrizacaoNFCe::SelecionaCertificado()
{
    TObjetoIni &o = objeto();
    const QString serie = ACBrNFe1.SSL.SelecionarCertificado();
    // Closing the list without a choice keeps the certificate the store has
    // configured; an empty serial number would leave Gerenciador without one.
    if (serie.isEmpty())
        return std::nullopt;
    // The details are collected in full before the object is written: if reading one of them
    // raises, neither the serial number nor the CNPJ has changed.
    TCertificado escolhido;
    escolhido.NumeroSerie = serie;
    escolhido.Validade = ACBrUtil::FormatDateBr(ACBrNFe1.SSL.CertDataVenc().date());
    escolhido.RazaoSocial = ACBrNFe1.SSL.CertRazaoSocial();
    escolhido.Cnpj = ACBrNFe1.SSL.CertCNPJ();
    o.xNumSerieCert = serie;
    // A certificate without a CNPJ (a person's) must not turn the store's into "0".
    if (!escolhido.Cnpj.isEmpty())
        o.Emit_Cnpj = TFuncGerais::So_NumerosT(escolhido.Cnpj);
    return escolhido;
}

QString TParametrizacaoNFCe::AvisoCertificado()
{
    if (rtl::Trim(ACBrNFe1.Configuracoes.Certificados.NumeroSerie).isEmpty())
        return u"Nenhum Certificado Digital escolhido. Use \"Seleciona Certificado\"."_s;
    try {
        // Called for its effect, loading the certificate; the result is dropped. Only the
        // component's own exception becomes text, others pass to the caller.
        ACBrNFe1.SSL.CertNumeroSerie();
    } catch (const EACBrNFeException &e) {
        return u"Nenhum Certificado Digital escolhido que possa ser carregado: "_s + e.message()
            + u". Use \"Seleciona Certificado\"."_s;
    }
    return {};
}

namespace TFuncGerais {

QString PastaComSeparador(const QString &pasta)
{
    // The trimmed copy serves only the test. Either separator is accepted as final: "C:\notas\"
    // comes back as it is, while "C:\notas" becomes "C:\notas/".
    const QString aparada = rtl::Trim(pasta);
    if (aparada.isEmpty() || aparada.endsWith(u'/') || aparada.endsWith(u'\\'))
        return pasta;
    return pasta + u'/';
}

} // namespace TFuncGerais
