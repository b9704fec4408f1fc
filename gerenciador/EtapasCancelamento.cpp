// The cancellation road of one contingency file whose name contains "CAN":
// accepted cancellations are filed into the day folder of their event; a
// pending one is sent to SEFAZ as a cancellation event once SEFAZ is known to
// hold the note (its emission is sent again and a status query gives the
// protocol the event needs).
#include "gerenciador/EtapasRecuperacao.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

#include "foundation/FuncArquivos.h"
#include "foundation/FuncIdentificadores.h"
#include "foundation/FuncLog.h"
#include "foundation/ObjetoIni.h"
#include "gerenciador/ArquivosCancelamento.h"
#include "gerenciador/Etapas.h"
#include "gerenciador/MotorGerenciador.h"
#include "platform/nfe/ACBrUtil.h"
#include "platform/nfe/ArquivosSalvos.h"
#include "platform/nfe/Falhas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "posfiles/NomesXml.h"

using namespace Qt::Literals::StringLiterals;
using Contingencia::MataCancelamentosCT;
using Contingencia::MontaChaveCAN;
using Contingencia::TestaDestinoOK;
using TFuncGerais::GravaLog;

namespace {

bool falhou(const QString &resultado)
{
    return resultado.startsWith(u"ERR"_s);
}

// The `tamanho` characters after the first `marca` of the text.
QString depois(const QByteArray &texto, const char *marca, int tamanho)
{
    const qsizetype at = texto.indexOf(marca);
    return at < 0 ? QString() : QString::fromLatin1(texto.mid(at + qsizetype(qstrlen(marca)), tamanho));
}

// Verified copy into a folder already read, under `nome`.
bool copia(const QString &origem, TPastaArquivos &pasta, const QString &nome)
{
    pasta.garante();
    if (falhou(TFuncGerais::lerArquivoBinResolvido(origem, pasta.caminho(nome))))
        return false;
    pasta.registra(nome);
    return true;
}

// Verified move into a folder already read, under `nome`.
bool move(const QString &origem, TPastaArquivos &pasta, const QString &nome)
{
    pasta.garante();
    if (falhou(Contingencia::Transmite_Arquivos(origem, pasta.caminho(nome), pasta.pasta())))
        return false;
    pasta.registra(nome);
    return true;
}

class EstradaCancelamento final
{
public:
    EstradaCancelamento(TMotorGerenciador &motor, const TEntradaContingencia &entrada)
        : m(motor)
        , nfe(motor.ACBrNFe1)
        , caminho(entrada.Caminho)
        , nome(entrada.Nome)
        , stem(NomeXml::Radical(entrada.Nome))
        , chaveNome(NomeXml::Chave(entrada.Nome))
        , prefixo(rtl::Copy(entrada.Nome, 1, 34))
    {
    }

    TDesfecho executa();

private:
    // What the road does with the note's emission once the cancellation is
    // filed: SEFAZ holds the note, and its cancellation file represents it.
    enum class Emissao {
        Fica,
        Apaga, // the emission file
        ApagaComCopia, // the emission file and the day folder's stem + "CT.XML"
    };

    TDesfecho ilegivel();
    TDesfecho semEvento();
    TDesfecho pendente();
    TDesfecho reenviaEmissao();
    TDesfecho consultaEEnvia();
    TDesfecho aceito();
    TDesfecho recusada(const QString &mensagem);
    bool arquivaAutorizada();
    void guardaEmissao();
    void abreDiaEmissao();
    void apagaCopiasPendentes();
    bool arquivaCancelamento();
    void concluiEmissao();
    void apaga(const QString &caminhoArquivo);
    QString statusDoEvento() const;
    // The accepted event with SEFAZ's answer, as the component keeps it.
    QString registroDoEvento() const
    {
        return rtl::withSeparator(nfe::arquivos::pastaEvento(nfe.Configuracoes)) + u"110111"_s + chaveEmissao
            + u"01-procEventoNFe.XML"_s;
    }
    void registraUmaVez(const QString &dia, const QString &chave, const QString &st, const QString &mensagem);

    static bool esperar(const QString &mensagem)
    {
        return nfe::falhas::tentarNoProximoCicloCancelamento(mensagem);
    }

    TMotorGerenciador &m;
    TACBrNFe &nfe;
    const QString caminho;
    const QString nome;
    const QString stem;
    const QString chaveNome;
    const QString prefixo; // the first 34 characters, shared by the note and its twin

    QString chaveEvento;
    QString diaEvento;
    QString status = u"000"_s;
    std::optional<TPastaArquivos> m_diaEvento;
    std::optional<TPastaArquivos> m_diaEmissao;
    TPastaArquivos *dia = nullptr; // the day folder the road files into

    QString emissao; // path of the note's emission file
    QString nomeEmissao; // stem + the emission token + ".XML"
    QString chaveEmissao; // the key sent, queried and cancelled
    QString diaEmissao;
    Emissao destinoEmissao = Emissao::Fica;
};

TDesfecho EstradaCancelamento::executa()
{
    QFile arquivo(rtl::resolvePath(caminho));
    if (!arquivo.open(QIODevice::ReadOnly))
        return ilegivel();
    const QByteArray texto = arquivo.readAll();
    if (arquivo.error() != QFile::NoError)
        return ilegivel();
    arquivo.close();

    chaveEvento = depois(texto, "<chNFe>", 44);
    const QString data = depois(texto, "<dhEvento>", 10);
    diaEvento = rtl::Copy(data, 3, 2) + rtl::Copy(data, 6, 2) + rtl::Copy(data, 9, 2);
    if (!NomeXml::ChaveValida(chaveEvento) || !NomeXml::DiaValido(diaEvento))
        return semEvento();
    const bool nfi = NomeXml::SerieNFI(rtl::Copy(chaveEvento, 23, 3));
    status = u"000"_s;
    m.PublicData = diaEvento;
    m_diaEvento.emplace(NomeXml::PastaDia(TFuncGerais::Gravacao(), diaEvento), prefixo);
    dia = &*m_diaEvento;
    dia->garante();
    m.bRetornoCancelamento = true;

    if (NomeXml::CancelamentoPendente(nome)) {
        if (MontaChaveCAN(chaveNome, *dia, nome) == u"SIM"_s) {
            // An accepted cancellation of the note or of its twin is filed already.
            rtl::deleteFile(caminho);
            if (dia->tem(stem + NomeXml::kCanOkOk + u".XML"_s))
                GravaLog(diaEvento, chaveEvento, u"000"_s,
                    u"Emissão Contingência e Cancelamento Homologado, Contabilizado"_s);
            return TDesfecho::Segue;
        }
        if (nfi) {
            // A terminal's NFI note is never sent, nor is its cancellation.
            if (copia(caminho, *dia, nome))
                rtl::deleteFile(caminho);
            return TDesfecho::Segue;
        }
        return pendente();
    }

    if (nome.contains(NomeXml::kCanOkOk)) {
        MontaChaveCAN(chaveNome, *dia, nome);
        if (move(caminho, *dia, nome))
            GravaLog(
                diaEvento, chaveNome, u"000"_s, u"Emissão Normal e Cancelamento Homologado, Contabilizado"_s);
        return TDesfecho::Segue;
    }

    if (nome.contains(NomeXml::kCanCtOk)) {
        // Filed under the accepted token of the day folder.
        const QString alvo = stem + NomeXml::kCanOkOk + u".XML"_s;
        MontaChaveCAN(chaveNome, *dia, nome);
        const bool existia = dia->tem(alvo);
        if (move(caminho, *dia, alvo) || existia)
            GravaLog(diaEvento, chaveNome, u"000"_s,
                u"Emissão Contingência e Cancelamento Homologado, Contabilizado"_s);
        return TDesfecho::Segue;
    }
    return TDesfecho::Segue;
}

TDesfecho EstradaCancelamento::ilegivel()
{
    if (!m.Timer1.isActive())
        m.Timer1.start();
    return TDesfecho::EncerraVarredura;
}

TDesfecho EstradaCancelamento::semEvento()
{
    // Without the note's key or the event's day there is nothing to send and no
    // day to file it in; left in place it would be met on every tick.
    GravaLog(NomeXml::kDiaIlegivel, chaveNome, u"ERR"_s, u"Cancelamento sem Chave ou Data do Evento"_s);
    m.moveParaNaoAprovados(caminho);
    return TDesfecho::Segue;
}

TDesfecho EstradaCancelamento::pendente()
{
    const QString identidade = NomeXml::Identidade(nome);
    emissao = Contingencia::DescobreChave(*dia, identidade);
    if (emissao == u"CANCELAR"_s) {
        TPastaArquivos contingencia(NomeXml::PastaContingencia(TFuncGerais::Gravacao()), prefixo);
        emissao = Contingencia::DescobreChaveO(contingencia, identidade);
    }
    // A copy in the day folder while the cancellation is on its way.
    copia(caminho, *dia, nome);

    if (emissao == u"CANCELAR"_s) {
        MataCancelamentosCT(*dia, nome, caminho);
        if (move(caminho, *dia, nome))
            GravaLog(diaEvento, chaveEvento, u"000"_s, u"Cancelado Contingência sem Nota Homologada"_s);
        TestaDestinoOK(*dia, stem);
        return TDesfecho::Segue;
    }
    return reenviaEmissao();
}

TDesfecho EstradaCancelamento::reenviaEmissao()
{
    TNotasFiscais &notas = nfe.NotasFiscais;
    nomeEmissao = rtl::Copy(nome, 1, 51) + u".XML"_s;
    status = u"000"_s;
    notas.Clear();
    nfe.Configuracoes.Geral.ModeloDF = moNFCe;
    nfe.Configuracoes.Geral.VersaoDF = ve400;
    nfe.Configuracoes.Geral.VersaoQRCode = veqr200;
    try {
        notas.LoadFromFile(emissao, false);
        const QString dataHora = pcnAuxiliar::DateTimeToDataHora(notas.Items[0].NFe.Ide.dEmi);
        diaEmissao = rtl::Copy(dataHora, 7, 2) + rtl::Copy(dataHora, 3, 2) + rtl::Copy(dataHora, 1, 2);
        if (!NomeXml::DiaValido(diaEmissao))
            throw EACBrNFeException(u"Data de emissão fora do calendário: "_s + dataHora);
    } catch (const EACBrNFeException &e) {
        // The files wait as they are; the scan goes on, so that an emission
        // that cannot be read holds up no other document.
        registraUmaVez(
            diaEvento, chaveEvento, u"ERR"_s, u"Erro Load XML "_s + rtl::Copy(e.message().trimmed(), 1, 60));
        return TDesfecho::Segue;
    }

    QString mensagem = u"OK"_s;
    bool autorizada = true;
    try {
        nfe.Enviar(u"1"_s, true, true, false);
    } catch (const EACBrNFeException &e) {
        mensagem = e.message().trimmed();
        autorizada = false;
    }
    chaveEmissao = rtl::Copy(notas.Items[0].NFe.infNFe.ID, 4, 44);
    const int cStat = nfe.WebServices.Enviar.cStat;
    status = nfe::falhas::jaRegistradoNaSefaz(mensagem) ? QString::number(cStat) : u"000"_s;
    if (mensagem == u"OK"_s && status != u"100"_s)
        mensagem = nfe.WebServices.Enviar.xMotivo;

    if (esperar(mensagem) && status == u"000"_s)
        return TDesfecho::EncerraVarredura;
    if (nfe::falhas::recusadoPelaEstrutura(mensagem))
        return TDesfecho::Segue;

    if (status == u"204"_s || status == u"539"_s || status == u"218"_s) {
        // SEFAZ holds the note (or holds it as cancelled). After 539 it holds
        // it under the twin key its answer names: that is the note to query
        // and to cancel.
        if (status == u"539"_s) {
            const QString registrada = nfe::falhas::chaveRegistradaNaSefaz(mensagem);
            if (NomeXml::ChaveValida(registrada))
                chaveEmissao = registrada;
        }
        abreDiaEmissao();
        guardaEmissao();
        TestaDestinoOK(*dia, stem);
    } else if (autorizada) {
        // SEFAZ did not hold the note until now: it is filed as authorised and
        // its cancellation goes on the same tick, so that a sale the customer
        // cancelled does not stay authorised.
        if (!arquivaAutorizada())
            return TDesfecho::EncerraVarredura;
    } else if (cStat == 0) {
        // No answer of SEFAZ (the certificate, for one): nothing was judged.
        return TDesfecho::EncerraVarredura;
    } else {
        return recusada(mensagem);
    }
    return consultaEEnvia();
}

void EstradaCancelamento::abreDiaEmissao()
{
    const QString pasta = NomeXml::PastaDia(TFuncGerais::Gravacao(), diaEmissao);
    if (rtl::withSeparator(rtl::resolvePath(pasta)) == m_diaEvento->pasta()) {
        dia = &*m_diaEvento;
    } else {
        m_diaEmissao.emplace(pasta, prefixo);
        dia = &*m_diaEmissao;
    }
    dia->garante();
}

void EstradaCancelamento::guardaEmissao()
{
    // The emission goes once the cancellation is filed, not before: until then
    // it is what lets the next tick send the note and its event again.
    if (dia->tem(stem + u"OK.XML"_s))
        destinoEmissao = Emissao::ApagaComCopia;
    else if (dia->tem(stem + u"CT.XML"_s))
        destinoEmissao = Emissao::Apaga;
    else if (move(emissao, *dia, nomeEmissao))
        emissao = dia->caminho(nomeEmissao);
}

bool EstradaCancelamento::arquivaAutorizada()
{
    abreDiaEmissao();
    const QString nomeOk = stem + u"OK.Xml"_s;
    const QString alvo = dia->caminho(nomeOk);
    try {
        nfe.NotasFiscais.GravarXML(alvo);
    } catch (const EACBrNFeException &) {
        return false;
    }
    dia->registra(nomeOk);
    GravaLog(diaEmissao, chaveEmissao, QString::number(nfe.WebServices.Enviar.cStat),
        u"Nota em Contingência foi Transmitida com Sucesso"_s);
    if (QFileInfo(emissao).fileName().compare(nomeOk, Qt::CaseInsensitive) != 0
        || !emissao.startsWith(dia->pasta()))
        apaga(emissao);
    emissao = dia->caminho(nomeOk);
    Contingencia::MontaChaveNova(chaveEmissao, *dia, nome);
    TestaDestinoOK(*dia, stem);
    return true;
}

TDesfecho EstradaCancelamento::recusada(const QString &mensagem)
{
    // SEFAZ refused the note itself: there is nothing to cancel there. The
    // cancellation and the emission are filed, and no event is sent.
    apagaCopiasPendentes();
    const bool arquivado = move(caminho, *dia, nome);
    move(emissao, *dia, nomeEmissao);
    if (arquivado)
        GravaLog(diaEmissao, chaveEmissao, status, rtl::Copy(mensagem.trimmed(), 1, 60));
    return TDesfecho::Segue;
}

TDesfecho EstradaCancelamento::consultaEEnvia()
{
    m.bRetornoCancelamento = true;
    QString mensagem = Etapa::Pegar_Protocolo(m, chaveEmissao);
    if (esperar(mensagem)) {
        m.bRetornoCancelamento = false;
        return TDesfecho::EncerraVarredura;
    }
    if (!m.bRetornoCancelamento) {
        if (arquivaCancelamento()) {
            GravaLog(diaEmissao, chaveEmissao, status,
                u"Emissão Contingência e Cancelamento Contingência, Contabilizado"_s);
            concluiEmissao();
        }
        TestaDestinoOK(*dia, stem);
        return TDesfecho::Segue;
    }

    copia(caminho, *dia, nome);
    auto &eventos = nfe.EventoNFe.Evento;
    eventos.Clear();
    TInfEvento &inf = eventos.Add().InfEvento;
    inf.CNPJ = TFuncGerais::So_NumerosT(ClObjetoIni ? ClObjetoIni->Emit_Cnpj : QString());
    inf.chNFe = chaveEmissao;
    inf.dhEvento = rtl::Now();
    inf.tpEvento = teCancelamento;
    inf.detEvento.nProt = m.pbProtocolo;
    inf.detEvento.xJust = u"Cancelado pelo Cliente p Operadora"_s;
    mensagem = u"OK"_s;
    try {
        nfe.EnviarEvento(1);
    } catch (const EACBrNFeException &e) {
        mensagem = e.message().trimmed();
        m.bRetornoCancelamento = false;
    }

    if (esperar(mensagem))
        return TDesfecho::EncerraVarredura;
    status = u"000"_s;
    if (nfe::falhas::jaRegistradoNaSefaz(mensagem))
        status = statusDoEvento();
    if (nfe::falhas::recusadoPelaEstrutura(mensagem))
        return TDesfecho::EncerraVarredura;

    if (status == u"573"_s || status == u"218"_s) {
        // The event this road itself had registered before it was stopped:
        // its record is filed as the accepted cancellation it is.
        if (rtl::fileExists(registroDoEvento()))
            return aceito();
        if (arquivaCancelamento()) {
            GravaLog(diaEmissao, chaveEmissao, status, u"Nota já havia sido Cancelada, Contabilizado"_s);
            concluiEmissao();
        }
        m.bRetornoCancelamento = false;
        TestaDestinoOK(*dia, stem);
        return TDesfecho::Segue;
    }
    if (!m.bRetornoCancelamento) {
        // Refused for good, or for now: tried again on every tick, said once a day.
        const QString st = statusDoEvento();
        registraUmaVez(diaEmissao, chaveEmissao, st == u"0"_s ? u"000"_s : st,
            u"Cancelamento Recusado "_s + rtl::Copy(mensagem, 1, 60));
        return TDesfecho::Segue;
    }
    return aceito();
}

TDesfecho EstradaCancelamento::aceito()
{
    const TConfiguracoes &c = nfe.Configuracoes;
    const QString pastaEvento = rtl::withSeparator(nfe::arquivos::pastaEvento(c));
    const QString pastaSalvar = rtl::withSeparator(nfe::arquivos::pastaSalvar(c));
    apagaCopiasPendentes();
    QString origem = registroDoEvento();
    if (!rtl::fileExists(origem))
        origem = pastaEvento + u"1-ped-eve.XML"_s;
    const QString alvo = stem + NomeXml::kCanOkOk + u".XML"_s;

    bool arquivado = false;
    if (!dia->tem(alvo)) {
        if (move(origem, *dia, alvo)) {
            GravaLog(diaEmissao, chaveEmissao, status, u"Nota foi Cancelada, Contabilizado"_s);
            arquivado = true;
        }
    } else {
        GravaLog(diaEmissao, chaveEmissao, status, u"Nota Já Cancelada, Contabilizado"_s);
        arquivado = true;
    }
    // Without the accepted event filed the cancellation file stays: the next
    // tick finds the event registered (573) and files it then.
    if (arquivado) {
        rtl::deleteFile(caminho);
        const QStringList trabalho = { pastaSalvar + u"1-pro-lot.XML"_s, pastaSalvar + u"1-env-lot.XML"_s,
            pastaEvento + u"1-eve.XML"_s, pastaEvento + u"1-ped-eve.XML"_s,
            pastaSalvar + chaveEmissao + u"-ped-sit.XML"_s, pastaSalvar + chaveEmissao + u"-sit.XML"_s,
            pastaSalvar + chaveEmissao + u"1-eve.XML"_s };
        for (const QString &f : trabalho)
            rtl::deleteFile(f);
        concluiEmissao();
    }
    TestaDestinoOK(*dia, stem);
    return TDesfecho::Segue;
}

void EstradaCancelamento::apagaCopiasPendentes()
{
    MataCancelamentosCT(*dia, nome, caminho);
    // The copy made in the event's day folder when the note is of another day.
    if (dia != &*m_diaEvento)
        MataCancelamentosCT(*m_diaEvento, nome, caminho);
}

bool EstradaCancelamento::arquivaCancelamento()
{
    apagaCopiasPendentes();
    return move(caminho, *dia, nome);
}

void EstradaCancelamento::concluiEmissao()
{
    switch (destinoEmissao) {
    case Emissao::Fica:
        return;
    case Emissao::ApagaComCopia:
        dia->apaga(stem + u"CT.XML"_s);
        [[fallthrough]];
    case Emissao::Apaga:
        apaga(emissao);
        return;
    }
}

void EstradaCancelamento::apaga(const QString &caminhoArquivo)
{
    // Through the index of the folder it lies in, so that the index stays true.
    const QString nomeArquivo = QFileInfo(caminhoArquivo).fileName();
    for (TPastaArquivos *pasta : { dia, &*m_diaEvento })
        if (caminhoArquivo.startsWith(pasta->pasta()) && pasta->tem(nomeArquivo)) {
            pasta->apaga(nomeArquivo);
            return;
        }
    rtl::deleteFile(caminhoArquivo);
}

QString EstradaCancelamento::statusDoEvento() const
{
    const TRetEventoNFe &r = nfe.WebServices.EnvEvento.EventoRetorno;
    return QString::number(r.retEvento.isEmpty() ? r.cStat : r.retEvento.first().RetInfEvento.cStat);
}

void EstradaCancelamento::registraUmaVez(
    const QString &diaLinha, const QString &chave, const QString &st, const QString &mensagem)
{
    const QString hoje = rtl::FormatDateTime(u"yymmdd"_s, rtl::Now());
    if (m.pRecusasLogadas.value(nome) == hoje)
        return;
    m.pRecusasLogadas.insert(nome, hoje);
    GravaLog(diaLinha, chave, st, mensagem);
}

} // namespace

namespace Etapa {

QString Pegar_Protocolo(TMotorGerenciador &motor, const QString &xChave)
{
    QString resultado = u"OK"_s;
    TNFeConsulta &consulta = motor.ACBrNFe1.WebServices.Consulta;
    motor.ACBrNFe1.NotasFiscais.Clear();
    consulta.NFeChave = xChave.trimmed();
    try {
        consulta.Executar();
    } catch (const EACBrNFeException &e) {
        resultado = u"ERR "_s + e.message().trimmed();
        motor.bRetornoCancelamento = false;
    }
    if (resultado == u"OK"_s) {
        motor.pbStatus = QString::number(consulta.cStat);
        motor.pbMotivo = consulta.XMotivo;
        motor.pbProtocolo = consulta.Protocolo;
        if (motor.pbProtocolo.trimmed().isEmpty()) {
            motor.bRetornoCancelamento = false;
            resultado = u"ERRO, sem Protocolo"_s;
        }
    }
    return resultado;
}

TDesfecho TrataCancelamento(TMotorGerenciador &motor, const TEntradaContingencia &entrada)
{
    EstradaCancelamento estrada(motor, entrada);
    return estrada.executa();
}

} // namespace Etapa
