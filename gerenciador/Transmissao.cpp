// The transmission road of one contingency document (TMotorGerenciador).
#include "gerenciador/MotorGerenciador.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

#include "foundation/FuncArquivos.h"
#include "foundation/FuncLog.h"
#include "foundation/ObjetoIni.h"
#include "gerenciador/ArquivosContingencia.h"
#include "platform/nfe/ACBrUtil.h"
#include "platform/nfe/Falhas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "posfiles/NomesXml.h"

using namespace Qt::Literals::StringLiterals;
using Contingencia::MontaChaveNova;
using Contingencia::Retorna_Data;
using Contingencia::TestaDestinoN;
using Contingencia::TestaDestinoOK;
using Contingencia::Transmite_Arquivos;
using TFuncGerais::GravaLog;

namespace {

const QString kErro = u"ERR"_s;

bool falhou(const QString &resultado)
{
    return resultado.startsWith(kErro);
}

// SEFAZ's status of the last send as the log's three characters; a send that
// got no answer at all keeps the road's "none yet".
QString statusDoEnvio(int cStat)
{
    return cStat > 0 ? QString::number(cStat) : u"000"_s;
}

// The verified copy of a document to a name of the day folder's index, whose
// spelling the index has already resolved.
bool copia(const QString &origem, const QString &destinoResolvido)
{
    return !falhou(TFuncGerais::lerArquivoBinResolvido(origem, destinoResolvido));
}

} // namespace

QString TDocumentoContingencia::PastaDia() const
{
    return NomeXml::PastaDia(TFuncGerais::Gravacao(), Dia);
}

bool TMotorGerenciador::TentaAbrirArquivo(const QString &wArq)
{
    const QString caminho = rtl::resolvePath(wArq);
    QFile file(caminho);
    if (!QFileInfo(caminho).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    file.readLine();
    const bool lido = file.error() == QFile::NoError;
    file.close();
    if (!lido)
        return false;

    // Linux lets a file be opened while a terminal is still writing it: a
    // document is taken only once it has stopped changing.
    const QFileInfo info(caminho);
    const Vista agora { info.size(), info.lastModified() };
    const qint64 idade = agora.modificado.msecsTo(QDateTime::currentDateTime());
    if (idade >= qint64(kSegundosEstavel) * 1000) {
        m_vistas.remove(caminho);
        return true;
    }
    // A clock that differs between the terminal and this machine can make a
    // finished file look recent for ever: then it is taken at the second look.
    const Vista antes = m_vistas.value(caminho);
    m_vistas.insert(caminho, agora);
    return antes.tamanho == agora.tamanho && antes.modificado == agora.modificado;
}

void TMotorGerenciador::moveParaNaoAprovados(const QString &caminho)
{
    const QString pasta = rtl::withSeparator(TFuncGerais::Gravacao()) + u"Nao_Aprovados/"_s;
    TFuncGerais::ChecaCriaSub(pasta, u"2"_s);
    Transmite_Arquivos(caminho, pasta + QFileInfo(caminho).fileName(), pasta);
}

TDesfecho TMotorGerenciador::TrataDocumento(const TEntradaContingencia &entrada)
{
    const QString &nome = entrada.Nome;
    const QString &caminho = entrada.Caminho;
    const QString chaveNome = NomeXml::Chave(nome);
    const QString inicioChave = rtl::Copy(chaveNome, 1, 34);

    // Authorised by the terminal itself: only filed.
    if (nome.contains(NomeXml::kAutorizada)) {
        const QString dia = Retorna_Data(caminho);
        PublicData = dia;
        if (dia == kErro) {
            GravaLog(NomeXml::kDiaIlegivel, chaveNome, kErro, u"XML Nulo, Erro Gravação/Transmissão"_s);
            const QString pasta = NomeXml::PastaDiaIlegivel(TFuncGerais::Gravacao());
            TFuncGerais::ChecaCriaSub(pasta, u"2"_s);
            Transmite_Arquivos(caminho, pasta + nome, pasta);
        } else {
            TPastaArquivos pasta(NomeXml::PastaDia(TFuncGerais::Gravacao(), dia), inicioChave);
            TestaDestinoN(pasta, inicioChave, caminho, NomeXml::kAutorizada, nome, entrada.Tamanho);
        }
    }

    // Refused at the terminal: filed apart, never counted.
    if (nome.contains(NomeXml::kRecusada)) {
        QString dia = Retorna_Data(caminho);
        if (dia == kErro)
            dia = NomeXml::kDiaIlegivel;
        const QString pasta = NomeXml::PastaErro(NomeXml::PastaDia(TFuncGerais::Gravacao(), dia));
        TFuncGerais::ChecaCriaSub(pasta, u"2"_s);
        if (!falhou(Transmite_Arquivos(caminho, pasta + nome, pasta)))
            GravaLog(dia, chaveNome, NomeXml::StatusRecusa(nome),
                u"Nota Não Emitida nem Contabilizada por Erro Estrutura XML"_s);
    }

    if (!nome.contains(NomeXml::kContingencia))
        return TDesfecho::Segue;

    if (NomeXml::SerieNFI(NomeXml::Serie(nome))) {
        // A terminal's NFI note is filed and never sent.
        QString dia = Retorna_Data(caminho);
        if (dia == kErro)
            dia = NomeXml::kDiaIlegivel;
        const QString pasta = NomeXml::PastaDia(TFuncGerais::Gravacao(), dia);
        TFuncGerais::ChecaCriaSub(pasta, u"2"_s);
        Transmite_Arquivos(caminho, pasta + nome, pasta);
        return TDesfecho::Segue;
    }

    const QString dia = Retorna_Data(caminho);
    PublicData = dia;
    if (dia == kErro) {
        // Left in place it would be met, and skipped, on every tick, and enough
        // of them would keep every document behind them from being sent.
        GravaLog(NomeXml::kDiaIlegivel, chaveNome, kErro, u"XML Nulo, Erro Gravação/Transmissão"_s);
        moveParaNaoAprovados(caminho);
        return TDesfecho::Segue;
    }
    TPastaArquivos pasta(NomeXml::PastaDia(TFuncGerais::Gravacao(), dia), inicioChave);
    if (TestaDestinoN(pasta, inicioChave, caminho, NomeXml::kContingencia, nome, entrada.Tamanho) != u"FAZ"_s)
        return TDesfecho::Segue;

    TDocumentoContingencia doc;
    doc.Caminho = caminho;
    doc.Nome = nome;
    doc.Tamanho = entrada.Tamanho;
    doc.Radical = NomeXml::Radical(nome);
    doc.Dia = dia;
    return transmite(doc, pasta);
}

TDesfecho TMotorGerenciador::transmite(TDocumentoContingencia &doc, TPastaArquivos &pastaTexto)
{
    const QString chaveNome = NomeXml::Chave(doc.Nome);
    const QString &caminho = doc.Caminho;
    const QString &stem = doc.Radical;
    TNotasFiscais &notas = ACBrNFe1.NotasFiscais;

    doc.Status = u"000"_s;
    notas.Clear();
    ACBrNFe1.Configuracoes.Geral.ModeloDF = moNFCe;
    ACBrNFe1.Configuracoes.Geral.VersaoDF = ve400;
    ACBrNFe1.Configuracoes.Geral.VersaoQRCode = veqr200;
    doc.Mensagem = u"OK"_s;

    // A load error is logged as "ERR": its status must never read as SEFAZ's
    // authorisation.
    try {
        notas.LoadFromFile(caminho, false);
        for (TpagCollectionItem &p : notas.Items[0].NFe.pag)
            if (p.tPag == fpPagamentoInstantaneo)
                p.tPag = fpTransfBancario;
    } catch (const EACBrNFeException &e) {
        doc.Mensagem = e.message().trimmed();
        GravaLog(
            Retorna_Data(caminho), chaveNome, kErro, u"Erro Load XML "_s + rtl::Copy(doc.Mensagem, 1, 60));
        pastaTexto.garante();
        if (!pastaTexto.tem(stem + u"OK.Xml"_s) && !pastaTexto.tem(stem + u"CT.Xml"_s)
            && copia(caminho, pastaTexto.caminho(stem + u"CT.Xml"_s)))
            pastaTexto.registra(stem + u"CT.Xml"_s);
        moveParaNaoAprovados(caminho);
        return TDesfecho::EncerraVarredura;
    }
    NotaFiscal &nota = notas.Items[0];

    try {
        const QString dataHora = pcnAuxiliar::DateTimeToDataHora(nota.NFe.Ide.dEmi);
        const QString dia = rtl::Copy(dataHora, 7, 2) + rtl::Copy(dataHora, 3, 2) + rtl::Copy(dataHora, 1, 2);
        if (!NomeXml::DiaValido(dia))
            throw EACBrNFeException(u"Data de emissão fora do calendário: "_s + dataHora);
        doc.Dia = dia;
        PublicData = dia;
    } catch (const EACBrNFeException &e) {
        doc.Mensagem = e.message().trimmed();
        GravaLog(doc.Dia, chaveNome, kErro, u"Erro Data Load XML "_s + rtl::Copy(doc.Mensagem, 1, 60));
        moveParaNaoAprovados(caminho);
        return TDesfecho::EncerraVarredura;
    }
    // The loaded note's day names the folder from here on (read again only
    // when it is another day than the text's).
    std::optional<TPastaArquivos> pastaNota;
    if (rtl::withSeparator(rtl::resolvePath(doc.PastaDia())) != pastaTexto.pasta())
        pastaNota.emplace(doc.PastaDia(), pastaTexto.prefixo());
    TPastaArquivos &pasta = pastaNota ? *pastaNota : pastaTexto;

    // A copy of the contingency version stays in the day folder while the note is on its way.
    pasta.garante();
    if (!pasta.tem(doc.Nome) && !pasta.tem(stem + u"OK.Xml"_s) && copia(caminho, pasta.caminho(doc.Nome)))
        pasta.registra(doc.Nome);

    doc.Mensagem = u"OK"_s;
    try {
        ACBrNFe1.Enviar(u"1"_s, true, true, false);
    } catch (const EACBrNFeException &e) {
        doc.Mensagem = e.message().trimmed();
        TFuncGerais::ProcessaPendentes(caminho);
        GravaLog(doc.Dia, chaveNome, u"800"_s, u"Certificado "_s + doc.Mensagem);
        if (nfe::falhas::falhaDeCertificado(doc.Mensagem)) {
            Mensagem(doc.Mensagem, u"Gerenciador NFCe"_s);
            Mensagem(u"Revalide o Certificado ou comunique Manutenção"_s, u"ERRO CERTIFICADO"_s);
            return TDesfecho::EncerraPrograma;
        }
    }

    doc.Chave = rtl::Copy(nota.NFe.infNFe.ID, 4, 44);
    doc.Status = statusDoEnvio(ACBrNFe1.WebServices.Enviar.cStat);
    doc.Motivo = ACBrNFe1.WebServices.Enviar.xMotivo;
    doc.EmissaoAlterada = false;

    if (doc.Status == u"704"_s) {
        // The emission date is too old for SEFAZ: it becomes now. A note issued
        // in contingency keeps its contingency fields; the environment stays
        // the configured one.
        doc.Mensagem = u"OK"_s;
        try {
            const QDateTime agora = rtl::Now();
            nota.NFe.Ide.dEmi = agora;
            nota.NFe.Ide.dSaiEnt = agora;
            nota.NFe.Ide.hSaiEnt = agora;
            if (nota.NFe.Ide.tpEmis == teNormal) {
                nota.NFe.Ide.dhCont = QDateTime();
                nota.NFe.Ide.xJust.clear();
                nota.NFe.Ide.tpAmb = ACBrNFe1.Configuracoes.WebServices.Ambiente;
            }
            notas.GerarNFe();
            notas.GravarXML(caminho);
            doc.EmissaoAlterada = true;
        } catch (const EACBrNFeException &) {
            return TDesfecho::EncerraVarredura;
        }
        try {
            notas.GerarNFe();
            ACBrNFe1.Enviar(u"1"_s, true, true, false);
        } catch (const EACBrNFeException &e) {
            TFuncGerais::ProcessaPendentes(caminho);
            doc.Mensagem = e.message().trimmed();
            GravaLog(doc.Dia, doc.Chave, doc.Status, caminho + u" Err."_s + doc.Mensagem);
        }
    }

    doc.Status = statusDoEnvio(ACBrNFe1.WebServices.Enviar.cStat);
    doc.Motivo = ACBrNFe1.WebServices.Enviar.xMotivo;
    if (doc.Mensagem == u"OK"_s && doc.Status != u"100"_s)
        doc.Mensagem = doc.Motivo;

    // A copy of the note under its own name or as authorised in the day folder.
    const auto guardadaNoDia = [&] {
        return pasta.tem(doc.Nome) || pasta.tem(stem + u"OK.Xml"_s) || pasta.tem(stem + u"CT.XML"_s);
    };

    if (doc.Status == u"218"_s) {
        GravaLog(doc.Dia, doc.Chave, u"218"_s, u"Nota já foi Cancelada na SEFAZ"_s);
        // The copy made before sending represents the note from now on.
        if (guardadaNoDia())
            rtl::deleteFile(caminho);
        else
            Transmite_Arquivos(caminho, pasta.caminho(doc.Nome), pasta.pasta());
        return TDesfecho::EncerraVarredura;
    }

    if (nfe::falhas::tentarNoProximoCiclo(doc.Mensagem))
        return TDesfecho::EncerraVarredura;

    if (nfe::falhas::recusadoPelaEstrutura(doc.Mensagem)) {
        TFuncGerais::ProcessaPendentes(caminho);
        doc.Status = u"888"_s;
        GravaLog(doc.Dia, doc.Chave, u"888"_s, u"Er.Schema "_s + doc.Mensagem.trimmed());
        moveParaNaoAprovados(caminho);
        return TDesfecho::EncerraVarredura;
    }

    if (doc.Mensagem == u"OK"_s) {
        pasta.garante();
        const QString nomeOk = stem + u"OK.Xml"_s;
        const QString alvo = pasta.caminho(nomeOk);
        try {
            notas.GravarXML(alvo);
        } catch (const EACBrNFeException &) {
            return TDesfecho::EncerraVarredura;
        }
        const bool gravada = QFileInfo(alvo).isFile();
        if (gravada)
            pasta.registra(nomeOk);
        else if (!pasta.tem(stem + u"CT.XML"_s) && copia(caminho, pasta.caminho(stem + u"CT.XML"_s)))
            pasta.registra(stem + u"CT.XML"_s);
        // Deleted only once the day folder holds the note.
        if (gravada || pasta.tem(stem + u"CT.XML"_s))
            rtl::deleteFile(caminho);
        GravaLog(doc.Dia, doc.Chave, doc.Status, u"Nota em Contingência foi Transmitida com Sucesso"_s);
        MontaChaveNova(doc.Chave, pasta, doc.Nome);
        TestaDestinoOK(pasta, stem);
        return TDesfecho::Segue;
    }

    if (doc.EmissaoAlterada && doc.Status != u"100"_s) {
        notas.Clear();
        try {
            notas.LoadFromFile(caminho, false);
        } catch (const EACBrNFeException &e) {
            TFuncGerais::ProcessaPendentes(caminho);
            GravaLog(doc.Dia, doc.Chave, doc.Status, u"Er.Load XML 2 "_s + e.message().trimmed());
            return TDesfecho::EncerraVarredura;
        }
        try {
            notas.GerarNFe();
            notas.GravarXML(caminho);
        } catch (const EACBrNFeException &e) {
            TFuncGerais::ProcessaPendentes(caminho);
            doc.Mensagem = e.message().trimmed();
            GravaLog(doc.Dia, doc.Chave, doc.Status, caminho + u" Err.3 "_s + doc.Mensagem);
            return TDesfecho::EncerraVarredura;
        }
    }

    if (doc.Status == u"204"_s || doc.Status == u"150"_s || doc.Status == u"228"_s || doc.Status == u"704"_s)
        return Etapa::RecuperaPorConsulta(*this, doc);
    if (doc.Status == u"539"_s)
        return Etapa::RecuperaPorDigest(*this, doc);

    // Any other answer is a refusal: the note is filed under its own name.
    if (!pasta.tem(stem + u"OK.XML"_s)) {
        MontaChaveNova(doc.Chave, pasta, doc.Nome);
        pasta.garante();
        if (!falhou(Transmite_Arquivos(caminho, pasta.caminho(doc.Nome), pasta.pasta()))) {
            pasta.registra(doc.Nome);
        }
        GravaLog(doc.Dia, doc.Chave, doc.Status, rtl::Copy(doc.Mensagem, 1, 60));
    } else {
        // Already authorised there.
        MontaChaveNova(doc.Chave, pasta, doc.Nome);
        rtl::deleteFile(caminho);
        pasta.apaga(doc.Nome);
        pasta.apaga(stem + u"CT.XML"_s);
    }
    TestaDestinoOK(pasta, stem);
    return TDesfecho::Segue;
}
