/*
 * Writes the texts of failures and later recognises them by the words they contain. Builders and
 * tests share the constants below, so the wording itself decides whether a document is tried
 * again, refused for its structure, treated as already registered or blamed on the certificate.
 * Changing a word or a prefix changes that decision, not just the message. Texts from SEFAZ go
 * through the same tests, which is why some builders reshape them first.
 */
#include "platform/nfe/Falhas.h"

#include <QRegularExpression>

#include "platform/net/HttpsClient.h"

using namespace Qt::StringLiterals;

namespace nfe {

bool cStatAutorizado(int cStat)
{
    return cStat == 100 || cStat == 150;
}

bool cStatEventoRegistrado(int cStat)
{
    return cStat == 135 || cStat == 136 || cStat == 155;
}

bool cStatNaoAtendido(int cStat)
{
    // For these codes recusaDoLote uses the connection prefix, so tentarNoProximoCiclo accepts the
    // text; for other codes it passes SEFAZ's reason on unchanged apart from trimming.
    return cStat == 106 || cStat == 108 || cStat == 109 || cStat == 656;
}

namespace falhas {

namespace {

// The words themselves, each written once.
const QString kTimeOut = u"TimeOut"_s;
const QString kSemResposta = u"12002"_s;
const QString kSemConexao = u"12004"_s;
const QString kSemNome = u"12007"_s;
const QString kInterno = u"Interno"_s;
const QString kSchemaMaiusculo = u"SCHEMA"_s;
const QString kDuplicidade = u"Duplicidade"_s;
// The first letter is left out so that a case-sensitive search finds both "Cancelada" and
// "cancelada".
const QString kCancelada = u"ancelada"_s;
const QString kNaoEncontrado = u"não encontrado"_s;
const QString kValidade = u"Data de Validade do Certificado"_s;
// This also matches inside "chNFe:", the form that recusaDaNota normalises.
const QString kChaveNaSefaz = u"NFe:"_s;
const QString kDigest = u"DigestValue do "_s;

// The prefixes the try-again texts begin with.
const QString kTempo = kTimeOut + u' ' + kSemResposta + u": "_s;
// Constants of one file are initialised from top to bottom, so the prefixes must stay below the
// words they join. This one reads "Erro 12007: ".
const QString kNome = u"Erro "_s + kSemNome + u": "_s;
// Reads "Erro Interno 12004: ". It holds both the number and kInterno, so it passes the ordinary
// and the cancellation test.
const QString kConexao = u"Erro "_s + kInterno + u' ' + kSemConexao + u": "_s;

// Without a detail the text stays as it is, with no empty parentheses at the end.
QString comDetalhe(const QString &texto, const QString &detalhe)
{
    return detalhe.isEmpty() ? texto : texto + u" ("_s + detalhe + u')';
}

// The search is case-sensitive and takes pointers, so the list does not copy the strings.
bool contemAlgum(const QString &texto, std::initializer_list<const QString *> palavras)
{
    for (const QString *p : palavras)
        if (texto.contains(*p))
            return true;
    return false;
}

} // namespace

// True for texts built with kTempo, kNome or kConexao, since each carries one of these numbers,
// and for outside texts that contain one of the words.
bool tentarNoProximoCiclo(const QString &texto)
{
    return contemAlgum(texto, { &kTimeOut, &kSemNome, &kSemResposta, &kSemConexao });
}

// Wider than the ordinary test: a text with "Interno" but no known number is retried for a
// cancellation only.
bool tentarNoProximoCicloCancelamento(const QString &texto)
{
    return tentarNoProximoCiclo(texto) || texto.contains(kInterno);
}

// The texts of the three schema builders below all match, including the one for a schema file that
// cannot be read.
bool recusadoPelaEstrutura(const QString &texto)
{
    // "Schema" as written, or in any case at all once upper-cased.
    return texto.toUpper().contains(kSchemaMaiusculo);
}

// Each certificate builder below includes one of these two phrases. Server texts that may contain
// them should pass through textoDoServidor first.
bool falhaDeCertificado(const QString &texto)
{
    return contemAlgum(texto, { &kValidade, &kNaoEncontrado });
}

bool jaRegistradoNaSefaz(const QString &texto)
{
    return contemAlgum(texto, { &kDuplicidade, &kCancelada });
}

// Takes the 44 characters right after the first "NFe:", the length of an access key, without
// checking that they are digits. The result is empty when the mark is absent and shorter when the
// text ends early.
QString chaveRegistradaNaSefaz(const QString &texto)
{
    const qsizetype at = texto.indexOf(kChaveNaSefaz);
    return at < 0 ? QString() : texto.mid(at + kChaveNaSefaz.size(), 44);
}

bool digestDiferente(const QString &texto)
{
    return texto.contains(kDigest);
}

// ---------------------------------------------------------------- transport

QString transporte(const net::HttpsResponse &r)
{
    using net::Failure;
    const QString &host = r.host;
    // There is no default, so a value not listed leaves the switch and gets the general
    // communication text, as None and Network do.
    switch (r.failure) {
    case Failure::TimedOut:
        return kTempo + u"sem resposta de %1 em %2 ms"_s.arg(host).arg(r.timeoutMs);
    case Failure::NoAnswer:
        return comDetalhe(kTempo + u"sem resposta de %1"_s.arg(host), r.detail);
    // This case gets the 12007 prefix, the same one as a service without an address.
    case Failure::HostNotFound:
        return comDetalhe(kNome + u"nome do servidor %1 não resolvido"_s.arg(host), r.detail);
    case Failure::Refused:
        return comDetalhe(kConexao + u"conexão recusada por %1"_s.arg(host), r.detail);
    case Failure::Closed:
        return comDetalhe(kConexao + u"conexão encerrada por %1"_s.arg(host), r.detail);
    case Failure::Tls:
        return comDetalhe(kConexao + u"falha na conexão segura (TLS) com %1"_s.arg(host), r.detail);
    case Failure::HttpStatus:
        return comDetalhe(kConexao + u"o servidor respondeu HTTP %1"_s.arg(r.httpStatus), r.detail);
    // Uses the shared text and ignores the response's host and detail.
    case Failure::Busy:
        return chamadaEmAndamento();
    case Failure::InvalidAddress:
        return kConexao + u"endereço do web service inválido: %1"_s.arg(r.detail);
    case Failure::TooLarge:
        return kConexao
            + u"a resposta de %1 passou do limite de %2 bytes"_s.arg(host).arg(net::kMaxAnswerBytes);
    case Failure::None:
    case Failure::Network:
        break;
    }
    return comDetalhe(kConexao + u"falha de comunicação com %1"_s.arg(host), r.detail);
}

QString chamadaEmAndamento()
{
    return kConexao + u"outra chamada ao web service já está em andamento"_s;
}

QString servicoSemEndereco(const QString &servico, const QString &secao, const QString &tabela)
{
    // A missing address counts as a name that cannot be resolved: the document
    // is never filed away unsent for it.
    return kNome + u"serviço %1 sem endereço na tabela de serviços (%2, %3)"_s.arg(servico, secao, tabela);
}

QString respostaInvalida(const QString &servico, const QString &erro)
{
    return kConexao + u"resposta inválida do serviço %1: %2"_s.arg(servico, erro);
}

QString respostaSem(const QString &servico, const QString &raiz, const QString &fault)
{
    // The arg call with several strings fills all places in one pass, so a "%1" inside the
    // server's fault text is not replaced again.
    return kConexao
        + u"o serviço %1 respondeu sem %2%3"_s.arg(
            servico, raiz, fault.isEmpty() ? QString() : u": "_s + fault);
}

// ---------------------------------------------------------------- SEFAZ's answers

QString naoAtendido(int cStat, const QString &xMotivo)
{
    return kConexao + u"SEFAZ não atendeu o pedido agora (%1 - %2)"_s.arg(cStat).arg(xMotivo.trimmed());
}

// A blank reason still yields a text with the code, so the caller never shows an empty message.
QString motivo(int cStat, const QString &xMotivo)
{
    return xMotivo.trimmed().isEmpty() ? u"Rejeicao: cStat %1 sem motivo informado"_s.arg(cStat)
                                       : xMotivo.trimmed();
}

QString recusaDoLote(int cStat, const QString &xMotivo)
{
    return cStatNaoAtendido(cStat) ? naoAtendido(cStat, xMotivo) : motivo(cStat, xMotivo);
}

// Removes the blanks after "chNFe:", turning "chNFe: 35..." into "chNFe:35...". Otherwise
// chaveRegistradaNaSefaz would take the blank as the first of its 44 characters and lose the key's
// last digit.
QString recusaDaNota(int cStat, const QString &xMotivo)
{
    QString texto = motivo(cStat, xMotivo);
    static const QRegularExpression blankAfterKey(QStringLiteral(R"(chNFe:\s+)"));
    texto.replace(blankAfterKey, u"ch"_s + kChaveNaSefaz);
    return texto;
}

QString loteEmProcessamento(const QString &recibo, int consultas)
{
    // SEFAZ holds the lot: the next send of the note meets it as a duplicate and
    // recovers the protocol, so this is "try again later".
    return kTempo
        + u"lote com recibo %1 ainda em processamento na SEFAZ após %2 consulta(s)"_s.arg(recibo).arg(
            consultas);
}

QString reciboInvalido()
{
    // The connection prefix makes this a case for the next cycle, not a refusal of the note; the
    // same holds for the missing protocol and the missing event below.
    return kConexao + u"SEFAZ recebeu o lote sem informar um recibo válido"_s;
}

QString loteSemProtocolo()
{
    return kConexao + u"SEFAZ processou o lote sem devolver o protocolo da NF-e"_s;
}

QString eventoSemRetorno()
{
    return kConexao + u"SEFAZ processou o lote de eventos sem retornar o evento"_s;
}

QString eventoSemRetorno(const QString &chave)
{
    return eventoSemRetorno() + u" da chave "_s + chave;
}

QString digestDifere(const QString &chave, const QString &local, const QString &sefaz)
{
    // Starts with kDigest, so digestDiferente recognises it.
    return kDigest
        + u"documento difere do registrado na SEFAZ (chave %1: local %2, SEFAZ %3)"_s.arg(
            chave, local, sefaz);
}

// ---------------------------------------------------------------- certificate

QString certificadoExpirado(const QString &validade)
{
    // The phrase must stay whole, since falhaDeCertificado finds an expired certificate by it.
    return kValidade + u" já expirou: "_s + validade;
}

QString arquivoCertificadoIlegivel(const QString &arquivo)
{
    return u"Arquivo do Certificado Digital "_s + kNaoEncontrado + u" ou ilegível: "_s + arquivo;
}

QString certificadoForaDoArquivo(const QString &numeroSerie, const QString &arquivo)
{
    return u"Certificado Digital de número de série "_s + numeroSerie + u' ' + kNaoEncontrado + u" em "_s
        + arquivo;
}

QString certificadoSemNumeroSerie()
{
    return u"Certificado Digital "_s + kNaoEncontrado + u": número de série não informado"_s;
}

QString certificadoForaDoRepositorio(const QString &numeroSerie, const QString &repositorio)
{
    return u"Certificado Digital de número de série "_s + numeroSerie + u' ' + kNaoEncontrado
        + u" no repositório "_s + repositorio;
}

// ---------------------------------------------------------------- schema

QString schemaIlegivel(const QString &arquivo, const QString &erros)
{
    return u"Schema "_s + arquivo + u" ilegível: "_s + erros;
}

QString schemaDocumentoIlegivel(const QString &erro)
{
    return u"Falha na validação do Schema: "_s + erro;
}

QString schemaRecusou(const QString &arquivo, const QString &erros)
{
    return u"Falha na validação do Schema ("_s + arquivo + u"): "_s + erros;
}

// Takes the document's own values out of a validator message, so that a value containing, say,
// "Duplicidade" cannot steer the word tests. Thus "The value 'abc' is not accepted" becomes "The
// value is not accepted".
QString mensagemDoSchema(const QString &mensagem)
{
    static const QRegularExpression quotedValue(QStringLiteral(R"(The value '[^']*')"));
    // Handles messages that begin with the value itself, after an optional element and attribute:
    // "Element 'CEP': 'abc' is not valid" becomes "Element 'CEP': The value is not valid". The
    // captured prefix is kept, so the field's name survives.
    static const QRegularExpression atomicValue(
        QStringLiteral(R"(^(Element '[^']*'(?:, attribute '[^']*')?: )?'[^']*' is not)"));
    QString m = mensagem;
    m.replace(quotedValue, QStringLiteral("The value"));
    m.replace(atomicValue, QStringLiteral("\\1The value is not"));
    return m;
}

// ---------------------------------------------------------------- outside words

QString textoDoServidor(const QString &texto)
{
    // Rewords both certificate phrases in a copy, so that a server's "não encontrado" is not
    // mistaken for a missing certificate. The second replacement differs in its capitals too, and
    // the case-sensitive test no longer matches it.
    return QString(texto)
        .replace(kNaoEncontrado, u"inexistente"_s)
        .replace(kValidade, u"validade do certificado"_s);
}

} // namespace falhas
} // namespace nfe
