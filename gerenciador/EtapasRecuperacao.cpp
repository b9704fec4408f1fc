// The duplicate recovery of the transmission road: SEFAZ already knows the
// document it was sent (204, 150, 228, 704) or holds it under its twin key
// (539), and the road learns by a status query, or by rebuilding the document
// around SEFAZ's digest and protocol, how to file it.
#include "gerenciador/EtapasRecuperacao.h"

#include <QFile>
#include <QSaveFile>

#include "foundation/FuncArquivos.h"
#include "foundation/FuncLog.h"
#include "foundation/ObjetoIni.h"
#include "gerenciador/ArquivosContingencia.h"
#include "gerenciador/Etapas.h"
#include "gerenciador/MotorGerenciador.h"
#include "platform/nfe/ACBrUtil.h"
#include "platform/nfe/ArquivosSalvos.h"
#include "platform/nfe/Falhas.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "posfiles/NomesXml.h"

using namespace Qt::Literals::StringLiterals;
using TFuncGerais::GravaLog;

namespace {

QString chaveDaNota(const NotaFiscal &nota)
{
    return rtl::Copy(nota.NFe.infNFe.ID, 4, 44);
}

// The text from the first `abre` on: up to and including the first `fecha`
// after it (inclusive), or only what lies between them; "" when either is missing.
QString trecho(const QString &texto, const QString &abre, const QString &fecha, bool inclusive)
{
    const qsizetype a = texto.indexOf(abre);
    if (a < 0)
        return {};
    const qsizetype b = texto.indexOf(fecha, a + abre.size());
    if (b < 0)
        return {};
    return inclusive ? texto.mid(a, b + fecha.size() - a) : texto.mid(a + abre.size(), b - a - abre.size());
}

// The component's saved request and answer of the status query of this key.
void apagaArquivosConsulta(const TConfiguracoes &c, const QString &chave)
{
    const QString pasta = rtl::withSeparator(nfe::arquivos::pastaSalvar(c));
    rtl::deleteFile(pasta + chave + u"-ped-sit.XML"_s);
    rtl::deleteFile(pasta + chave + u"-sit.XML"_s);
}

// Steps after a status query that answered: the note is filed in its day
// folder as stem + "OK.XML" when SEFAZ holds it as authorised (the file then
// carries SEFAZ's protocol), else as stem + "CT.XML", and leaves the
// contingency folder once that file is written. `processada` tells which.
TDesfecho arquivaPelaConsulta(
    TMotorGerenciador &motor, TDocumentoContingencia &doc, const QString &status, bool &processada)
{
    TNotasFiscais &notas = motor.ACBrNFe1.NotasFiscais;
    NotaFiscal &nota = notas.Items[0];
    const QString &stem = doc.Radical;
    apagaArquivosConsulta(motor.ACBrNFe1.Configuracoes, doc.Chave);
    processada = nota.Processada;

    TPastaArquivos pasta(doc.PastaDia(), rtl::Copy(doc.Nome, 1, 34));
    pasta.garante();
    pasta.apaga(stem + u"CT.XML"_s);
    const QString alvo = stem + (processada ? u"OK.XML"_s : u"CT.XML"_s);
    pasta.apaga(alvo);
    doc.Chave = chaveDaNota(nota);
    Contingencia::MontaChaveNova(doc.Chave, pasta, doc.Nome);
    try {
        notas.GravarXML(pasta.caminho(alvo));
    } catch (const EACBrNFeException &) {
        // The contingency copy is still there for the next tick.
        return TDesfecho::EncerraVarredura;
    }
    pasta.registra(alvo);
    GravaLog(doc.Dia, doc.Chave, status,
        processada ? u"OK, com Protocolo "_s + stem + u"OK.XML"_s
                   : u"Nota não Consta na Sefaz "_s + stem + u"CT.XML"_s);
    rtl::deleteFile(doc.Caminho);
    Contingencia::TestaDestinoOK(pasta, stem);
    return TDesfecho::Segue;
}

// The status query of the loaded note raised `mensagem`. A digest that differs
// from SEFAZ's has the document rebuilt around SEFAZ's; a time-out or a lost
// connection leaves it for the next tick, since SEFAZ may well hold it; any
// other failure files it in its day folder under its own name (with a copy in
// "Nao_Aprovados" when `pendentes`).
void falhaDaConsulta(
    TMotorGerenciador &motor, TDocumentoContingencia &doc, const QString &mensagem, bool pendentes)
{
    if (nfe::falhas::digestDiferente(mensagem)) {
        Etapa::NovoDigest(
            motor, chaveDaNota(motor.ACBrNFe1.NotasFiscais.Items[0]), doc.Caminho, doc.Nome, doc.Dia);
        return;
    }
    if (nfe::falhas::tentarNoProximoCiclo(mensagem))
        return;
    if (pendentes)
        TFuncGerais::ProcessaPendentes(doc.Caminho);
    GravaLog(doc.Dia, doc.Chave, u"539"_s, u" Erro Consulta não digest "_s + mensagem);
    TPastaArquivos pasta(doc.PastaDia(), rtl::Copy(doc.Nome, 1, 34));
    pasta.garante();
    if (!TFuncGerais::lerArquivoBinResolvido(doc.Caminho, pasta.caminho(doc.Nome)).startsWith(u"ERR"_s))
        rtl::deleteFile(doc.Caminho);
}

// The rebuilt document: the contingency copy with SEFAZ's digest in place of
// its own, wrapped in nfeProc with SEFAZ's protocol.
bool reconstroi(TMotorGerenciador &motor, const QString &lOrigem, const QString &pasta,
    const QString &lArqDestino, const QString &protocolo, const QString &digest, const QDateTime &recebimento)
{
    TNotasFiscais &notas = motor.ACBrNFe1.NotasFiscais;
    try {
        notas.Clear();
        notas.LoadFromFile(lOrigem, false);
        TIde &ide = notas.Items[0].NFe.Ide;
        ide.dEmi = recebimento;
        ide.dSaiEnt = recebimento;
        ide.hSaiEnt = recebimento;
        notas.GerarNFe();
        notas.GravarXML(lOrigem);
    } catch (const EACBrNFeException &) {
        return false;
    }

    QFile arquivo(rtl::resolvePath(lOrigem));
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = arquivo.readAll();
    if (arquivo.error() != QFile::NoError)
        return false;
    bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
    QString texto = QString::fromUtf8(bytes);
    if (texto.startsWith(u"<?xml"_s))
        texto = texto.mid(texto.indexOf(u"?>"_s) + 2);
    static const QString abre = u"<DigestValue>"_s;
    static const QString fecha = u"</DigestValue>"_s;
    const qsizetype a = texto.indexOf(abre);
    const qsizetype b = texto.indexOf(fecha, a + abre.size());
    if (a < 0 || b < 0)
        return false;

    // SEFAZ returns its protocol and the digest of the document it holds, not
    // the document: what is built here is the contingency copy with SEFAZ's
    // digest pasted over the one its signature was made for. It is the record
    // the store keeps of the note, with SEFAZ's protocol; its signature does
    // not verify, and nothing may present it as a verified document.
    QString novo = QString::fromLatin1(nfe::kXmlDeclaration) + u"<nfeProc versao=\"4.00\" xmlns=\""_s
        + QString::fromLatin1(nfe::kNfeNamespace) + u"\">"_s + texto.left(a + abre.size()) + digest + fecha
        + texto.mid(b + fecha.size());
    novo = novo.trimmed() + protocolo;
    novo = novo.trimmed() + u"</nfeProc>"_s;

    rtl::deleteFile(pasta + lArqDestino);
    QString nome = lArqDestino.toUpper();
    const qsizetype ct = nome.indexOf(u"-CT.XML"_s);
    if (ct >= 0)
        nome = nome.left(ct + 1) + u"OK.Xml"_s;
    rtl::deleteFile(pasta + nome);
    TFuncGerais::ChecaCriaSub(pasta, u"2"_s);
    QSaveFile saida(pasta + nome);
    if (!saida.open(QIODevice::WriteOnly))
        return false;
    saida.write(novo.toUtf8() + "\r\n");
    return saida.commit();
}

} // namespace

namespace Etapa {

bool NovoDigest(TMotorGerenciador &motor, const QString &lChave, const QString &lOrigem,
    const QString &lArqDestino, const QString &lData)
{
    TACBrNFe &nfe = motor.ACBrNFe1;
    const QString pasta = NomeXml::PastaDia(TFuncGerais::Gravacao(), motor.PublicData);
    bool resultado = true;

    nfe.NotasFiscais.Clear();
    nfe.WebServices.Consulta.NFeChave = lChave;
    try {
        nfe.WebServices.Consulta.Executar();
    } catch (const EACBrNFeException &e) {
        GravaLog(lData, lChave, u"539"_s, u"Consulta 539 Digest "_s + e.message().trimmed());
        resultado = false;
    }

    QString protocolo;
    QString digest;
    QDateTime recebimento;
    if (resultado) {
        const QString &resposta = nfe.WebServices.Consulta.RetornoWS;
        protocolo = trecho(resposta, u"<protNFe"_s, u"</protNFe>"_s, true);
        digest = trecho(resposta, u"<digVal>"_s, u"</digVal>"_s, false);
        // SEFAZ's reception time "yyyy-mm-ddThh:mm:ss" becomes the emission
        // time, read as the store's local time.
        const QString dh = rtl::Copy(trecho(protocolo, u"<dhRecbto>"_s, u"</dhRecbto>"_s, false), 1, 19);
        try {
            recebimento = ACBrUtil::StringToDateTime(rtl::Copy(dh, 9, 2) + u'/' + rtl::Copy(dh, 6, 2) + u'/'
                + rtl::Copy(dh, 1, 4) + u' ' + rtl::Copy(dh, 12, 8));
        } catch (const EACBrNFeException &) {
            resultado = false;
        }
        if (digest.size() < 3 || protocolo.isEmpty())
            resultado = false;
    }
    if (resultado)
        resultado = reconstroi(motor, lOrigem, pasta, lArqDestino, protocolo, digest, recebimento);

    if (resultado) {
        GravaLog(lData, lChave, u"100"_s, u"Pegamos protocolo de NFCe sem Resposta da Sefaz"_s);
        rtl::deleteFile(lOrigem);
    } else {
        GravaLog(lData, lChave, u"204"_s, u"Erro Rotina Digest"_s);
    }
    return resultado;
}

TDesfecho RecuperaPorConsulta(TMotorGerenciador &motor, TDocumentoContingencia &doc)
{
    try {
        motor.ACBrNFe1.Consultar();
    } catch (const EACBrNFeException &e) {
        // After 228 or 704 the document waits for the next tick as it is.
        if (doc.Status == u"204"_s || doc.Status == u"150"_s)
            falhaDaConsulta(motor, doc, e.message().trimmed(), true);
        return TDesfecho::EncerraVarredura;
    }
    bool processada = false;
    return arquivaPelaConsulta(motor, doc, doc.Status, processada);
}

TDesfecho RecuperaPorDigest(TMotorGerenciador &motor, TDocumentoContingencia &doc)
{
    TNotasFiscais &notas = motor.ACBrNFe1.NotasFiscais;
    const QString outra = nfe::falhas::chaveRegistradaNaSefaz(doc.Mensagem);

    // SEFAZ holds the note as a normal emission: so it becomes one here too.
    TIde &ide = notas.Items[0].NFe.Ide;
    ide.tpEmis = teNormal;
    ide.dhCont = QDateTime();
    ide.xJust.clear();
    notas.GerarNFe();
    notas.GravarXML(doc.Caminho);

    if (NovoDigest(motor, outra, doc.Caminho, doc.Nome, doc.Dia))
        return TDesfecho::EncerraVarredura;

    notas.Clear();
    notas.LoadFromFile(doc.Caminho, false);
    doc.Chave = chaveDaNota(notas.Items[0]);
    try {
        motor.ACBrNFe1.Consultar();
    } catch (const EACBrNFeException &e) {
        falhaDaConsulta(motor, doc, e.message().trimmed(), false);
        return TDesfecho::EncerraVarredura;
    }
    bool processada = false;
    const TDesfecho desfecho = arquivaPelaConsulta(motor, doc, u"539"_s, processada);
    if (desfecho == TDesfecho::Segue && processada)
        GravaLog(doc.Dia, doc.Chave, u"539"_s, u"Nota em Contingência Movida como OK, Stat.539"_s);
    return desfecho;
}

} // namespace Etapa
