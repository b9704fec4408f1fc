// The failure texts and the classifier the roads call: each text must read as
// what it is to both roads, and as nothing that would make a road file a
// document wrongly or stop the program.
#include <gtest/gtest.h>

#include "platform/net/HttpsClient.h"
#include "platform/nfe/Falhas.h"

using namespace Qt::StringLiterals;
namespace falhas = nfe::falhas;

namespace {

// One bit for each classifier that leitura calls, so a text's whole reading fits in one number and
// one comparison covers all five. The values must stay distinct powers of two: a sixth classifier
// would take 32 and needs its own line in leitura.
enum Leitura : unsigned {
    Transmissao = 1, // tentarNoProximoCiclo
    Cancelamento = 2, // tentarNoProximoCicloCancelamento
    Estrutura = 4, // recusadoPelaEstrutura
    Certificado = 8, // falhaDeCertificado
    NaSefaz = 16, // jaRegistradoNaSefaz
};
// 1 | 2 = 3, what a failure worth another try must give on both roads. The bits stay apart because
// the roads differ: "Erro Interno do servidor" below reads as 2 and not as 3.
constexpr unsigned kTentar = Transmissao | Cancelamento;

// Asks all five classifiers, without stopping at the first that says yes, since a text that reads
// as two things at once is what these tests look for. 0 means that none of them knows the text,
// which is the right answer for a plain refusal.
unsigned leitura(const QString &texto)
{
    return (falhas::tentarNoProximoCiclo(texto) ? Transmissao : 0u)
        | (falhas::tentarNoProximoCicloCancelamento(texto) ? Cancelamento : 0u)
        | (falhas::recusadoPelaEstrutura(texto) ? Estrutura : 0u)
        | (falhas::falhaDeCertificado(texto) ? Certificado : 0u)
        | (falhas::jaRegistradoNaSefaz(texto) ? NaSefaz : 0u);
}

// Builds a failed answer by hand, with no network. The host and the limit are fixed because the
// transport test further down spells them out in its expected texts; a change here must be made
// there too.
net::HttpsResponse falhou(net::Failure kind, const QString &detail = {})
{
    net::HttpsResponse r;
    r.failure = kind;
    r.host = u"nfce.sefaz.exemplo"_s;
    r.detail = detail;
    // A status goes with an HTTP failure alone. For the other kinds it is 0, so their texts have
    // no server status to quote.
    r.httpStatus = kind == net::Failure::HttpStatus ? 503 : 0;
    r.timeoutMs = 3500;
    return r;
}

} // namespace

// What each road makes of every text the component raises.
TEST(Falhas, EachTextReadsAsWhatItIs)
{
    using net::Failure;
    // The name is there for the trace of a failing row, and the text is made by the same functions
    // the roads get theirs from, so a reworded message is read again by the classifiers here.
    struct Case
    {
        const char *name;
        QString texto;
        // The exact mask, not a minimum: a bit too many fails the row just as a missing one does.
        unsigned esperado;
    };
    // These 44 digits go into the digest row, which expects 0, so a run of digits inside a key
    // must not be taken for one of the codes the retry classifiers read.
    const QString chave = u"35261211222333000181650010000000011000000016"_s;
    // The rows run by outcome: both retries, certificate, structure, already at SEFAZ, and last
    // the texts that read as nothing. Note the answer without its root: it quotes a server saying
    // "Certificado não encontrado" and must still be a retry and no certificate failure. Among the
    // refusals, 204 and 218 read as NaSefaz while 704 goes through the same recusaDaNota and gives
    // 0, so the wrapper's own words must not match a classifier.
    const std::vector<Case> cases = {
        { "whole-call time-out", falhas::transporte(falhou(Failure::TimedOut)), kTentar },
        { "socket gave up", falhas::transporte(falhou(Failure::NoAnswer, u"Socket timeout"_s)), kTentar },
        { "unknown name", falhas::transporte(falhou(Failure::HostNotFound, u"Host not found"_s)), kTentar },
        { "refused", falhas::transporte(falhou(Failure::Refused)), kTentar },
        { "closed", falhas::transporte(falhou(Failure::Closed)), kTentar },
        { "TLS", falhas::transporte(falhou(Failure::Tls, u"The certificate has expired"_s)), kTentar },
        { "other failure", falhas::transporte(falhou(Failure::Network)), kTentar },
        { "HTTP status", falhas::transporte(falhou(Failure::HttpStatus, u"Service Unavailable"_s)), kTentar },
        { "busy", falhas::transporte(falhou(Failure::Busy)), kTentar },
        { "bad address", falhas::transporte(falhou(Failure::InvalidAddress, u"http://x"_s)), kTentar },
        { "answer too large", falhas::transporte(falhou(Failure::TooLarge)), kTentar },
        { "no address in the table",
            falhas::servicoSemEndereco(u"NFeAutorizacao4"_s, u"AC_Producao"_s, u"/p/servicos-nfce.ini"_s),
            kTentar },
        { "answer not XML", falhas::respostaInvalida(u"NFeAutorizacao4"_s, u"Extra content"_s), kTentar },
        { "answer without its root",
            falhas::respostaSem(u"NFeAutorizacao4"_s, u"retEnviNFe"_s,
                falhas::textoDoServidor(u"Certificado não encontrado"_s)),
            kTentar },
        { "service stopped", falhas::naoAtendido(108, u"Servico Paralisado"_s), kTentar },
        { "lot unknown, as a lot answer", falhas::recusaDoLote(106, u"Lote nao localizado"_s), kTentar },
        { "lot in process", falhas::loteEmProcessamento(u"351000000000001"_s, 3), kTentar },
        { "receipt not digits", falhas::reciboInvalido(), kTentar },
        { "lot without protocol", falhas::loteSemProtocolo(), kTentar },
        { "event lot without event", falhas::eventoSemRetorno(), kTentar },
        { "event of the key missing", falhas::eventoSemRetorno(chave), kTentar },
        { "certificate expired", falhas::certificadoExpirado(u"21/12/2026"_s), Certificado },
        { "certificate file unreadable", falhas::arquivoCertificadoIlegivel(u"/c/loja.pfx"_s), Certificado },
        { "serial not in the file", falhas::certificadoForaDoArquivo(u"1A2B"_s, u"/c/loja.pfx"_s),
            Certificado },
        { "no serial configured", falhas::certificadoSemNumeroSerie(), Certificado },
        { "serial not in the store", falhas::certificadoForaDoRepositorio(u"1A2B"_s, u"/c"_s), Certificado },
        { "schema file unreadable", falhas::schemaIlegivel(u"nfe_v4.00.xsd"_s, u"x"_s), Estrutura },
        { "document unreadable by the schema check", falhas::schemaDocumentoIlegivel(u"x"_s), Estrutura },
        { "schema refusal",
            falhas::schemaRecusou(u"nfe_v4.00.xsd"_s,
                falhas::mensagemDoSchema(
                    u"Element 'xJust': The value '12007 não encontrado' has a length of 23"_s)),
            Estrutura },
        { "SEFAZ's own schema refusal, any case", falhas::motivo(225, u"Rejeicao: Falha no schema XML"_s),
            Estrutura },
        { "duplicate", falhas::recusaDaNota(204, u"Rejeicao: Duplicidade de NF-e"_s), NaSefaz },
        { "already cancelled", falhas::recusaDaNota(218, u"Rejeicao: NF-e ja esta cancelada"_s), NaSefaz },
        { "plain refusal", falhas::recusaDaNota(704, u"Rejeicao: NFC-e com Data-Hora de emissao atrasada"_s),
            0 },
        { "refusal without a reason", falhas::motivo(999, u" "_s), 0 },
        { "digest mismatch", falhas::digestDifere(chave, u"bG9jYWw="_s, u"c2VmYXo="_s), 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The difference between the two numbers tells which classifier erred: 11 where 3 was
        // expected means that 8, Certificado, answered as well. EXPECT lets the remaining rows
        // run.
        EXPECT_EQ(leitura(c.texto), c.esperado) << c.texto.toStdString();
    }
}

// The roads' words as they are written in texts from elsewhere: the cancellation
// road alone retries on "Interno", and the schema words are read in any case.
TEST(Falhas, RoadsReadTheirWords)
{
    // No name is needed here, as the text printed on failure identifies the row.
    struct Case
    {
        QString texto;
        unsigned esperado;
    };
    // The near misses matter as much as the hits. "TimeOut" gives 3 but "timeout" 0, and "não
    // encontrado" counts with its accent while "nao encontrado" gives 0, so neither match may be
    // loosened to ignore case or accents without changing what these rows expect.
    const Case cases[] = {
        { u"Erro Interno do servidor"_s, Cancelamento },
        { u"falha 12002 na rede"_s, kTentar },
        { u"erro WinINet 12007"_s, kTentar },
        { u"TimeOut"_s, kTentar },
        { u"timeout"_s, 0 },
        { u"Falha na validação do SCHEMA"_s, Estrutura },
        { u"sChEmA"_s, Estrutura },
        { u"Certificado Digital não encontrado"_s, Certificado },
        { u"Certificado Digital nao encontrado"_s, 0 },
        { u"Data de Validade do Certificado vencida"_s, Certificado },
        { u"Evento Cancelada"_s, NaSefaz },
        { u"Rejeicao: Duplicidade de Evento"_s, NaSefaz },
        { u"Autorizado o uso da NF-e"_s, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(leitura(c.texto), c.esperado) << c.texto.toStdString();
}

// A server's fault or a document's value is told along with a failure of ours,
// and must not turn it into a certificate failure (which stops the program) or
// a time-out.
TEST(Falhas, OutsideWordsCannotReadAsOurs)
{
    // The fault holds both phrases that mark a certificate failure in the table above, so
    // textoDoServidor has to disarm the two of them; leaving either one would make the next check
    // fail.
    const QString fault
        = falhas::textoDoServidor(u"Serviço não encontrado; Data de Validade do Certificado do servidor"_s);
    EXPECT_FALSE(falhas::falhaDeCertificado(fault)) << fault.toStdString();
    // The wording is replaced and not cut out, so whoever reads the message still learns that
    // something was missing on the server.
    EXPECT_TRUE(fault.contains(u"inexistente"_s)) << fault.toStdString();

    struct Case
    {
        QString libxml;
        QString esperado;
    };
    // The quoted value goes away in both forms, "The value '...'" and "'...' is not a valid
    // value", and "The value" stands in its place. Quoted names of elements, attributes, facets
    // and types stay, as do the lengths. The last row quotes no value and must come back
    // unchanged.
    const Case cases[] = {
        { u"Element '{http://www.portalfiscal.inf.br/nfe}xJust': [facet 'minLength'] The value 'não "
          u"encontrado "
          "12007' has a length of '22'; this underruns the allowed minimum length of '15'."_s,
            u"Element '{http://www.portalfiscal.inf.br/nfe}xJust': [facet 'minLength'] The value has a "
            u"length "
            "of '22'; this underruns the allowed minimum length of '15'."_s },
        { u"Element '{http://www.portalfiscal.inf.br/nfe}cNF': 'TimeOut' is not a valid value of the atomic "
          "type 'TcNF'."_s,
            u"Element '{http://www.portalfiscal.inf.br/nfe}cNF': The value is not a valid value of the "
            u"atomic "
            "type 'TcNF'."_s },
        { u"Element 'infNFe', attribute 'versao': '12004' is not a valid value."_s,
            u"Element 'infNFe', attribute 'versao': The value is not a valid value."_s },
        { u"Element 'xJust': This element is not expected."_s,
            u"Element 'xJust': This element is not expected."_s },
    };
    for (const Case &c : cases) {
        const QString m = falhas::mensagemDoSchema(c.libxml);
        EXPECT_EQ(m, c.esperado);
        // Read again inside the full refusal, as the roads would get it. The mask must be exactly
        // 4: a "TimeOut" left over from the value would add both retries and give 4 | 1 | 2 = 7.
        EXPECT_EQ(leitura(falhas::schemaRecusou(u"nfe_v4.00.xsd"_s, m)), unsigned(Estrutura))
            << m.toStdString();
    }
}

// The digest recovery reads the key SEFAZ holds right after "NFe:", whichever
// way SEFAZ spaced it.
TEST(Falhas, KeyOfADuplicateUnderAnotherKey)
{
    // Differs from the key of the first test in two digits: the emission type, 9 instead of 1, and
    // the check digit, 1 instead of 6.
    const QString outra = u"35261211222333000181650010000000019000000011"_s;
    // The first form also has a receipt number after the key, so the reading must end at the
    // bracket and not run on into those digits.
    const QStringList motivos = {
        u"Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [chNFe: "_s + outra
            + u"][nRec:351000000000001]"_s,
        u"Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [chNFe:"_s + outra + u"]"_s,
    };
    for (const QString &xMotivo : motivos) {
        const QString texto = falhas::recusaDaNota(539, xMotivo);
        EXPECT_EQ(falhas::chaveRegistradaNaSefaz(texto), outra) << texto.toStdString();
        // The same text has to pass as a duplicate too, so finding the other key must not depend
        // on a wording that jaRegistradoNaSefaz fails to recognise.
        EXPECT_TRUE(falhas::jaRegistradoNaSefaz(texto));
    }
    // A duplicate without a key in its text gives an empty string, which a caller has to test for
    // before using it.
    EXPECT_EQ(falhas::chaveRegistradaNaSefaz(u"Rejeicao: Duplicidade de NF-e"_s), QString());
    // The text and its recogniser are a pair and change together. leitura does not ask
    // digestDiferente, which is why the digest row of the first table expects 0.
    EXPECT_TRUE(falhas::digestDiferente(falhas::digestDifere(outra, u"a"_s, u"b"_s)));
}

// The transport's texts as the technician reads them in the event log.
TEST(Falhas, TransportTextsNameTheServerAndTheReasonOnce)
{
    using net::Failure;
    EXPECT_EQ(falhas::transporte(falhou(Failure::TimedOut)),
        u"TimeOut 12002: sem resposta de nfce.sefaz.exemplo em 3500 ms"_s);
    EXPECT_EQ(falhas::transporte(falhou(Failure::HttpStatus, u"Service Unavailable"_s)),
        u"Erro Interno 12004: o servidor respondeu HTTP 503 (Service Unavailable)"_s);
    // With no detail given, the text ends at the host and leaves no empty brackets behind.
    EXPECT_EQ(falhas::transporte(falhou(Failure::Refused)),
        u"Erro Interno 12004: conexão recusada por nfce.sefaz.exemplo"_s);
    // Looks for the limit through its constant, so the limit can change without touching this
    // test; the rest of the wording is left open.
    const QString tooLarge = falhas::transporte(falhou(Failure::TooLarge));
    EXPECT_TRUE(tooLarge.contains(QString::number(net::kMaxAnswerBytes))) << tooLarge.toStdString();
}

// Every code goes through all three predicates, and no row has two of them true. 204, the
// duplicate of the first test, belongs to none of these sets: it is recognised by its text.
TEST(Falhas, StatusCodeSets)
{
    struct Case
    {
        int cStat;
        bool autorizado, registrado, naoAtendido;
    };
    const Case cases[] = {
        { 100, true, false, false }, { 150, true, false, false },
        { 110, false, false, false }, // denied: SEFAZ holds it, not as authorised
        { 204, false, false, false }, { 135, false, true, false }, { 136, false, true, false },
        { 155, false, true, false }, { 573, false, false, false }, { 106, false, false, true },
        { 108, false, false, true }, { 109, false, false, true }, { 656, false, false, true },
        { 217, false, false, false }, // not in the base: an answer about the note
    };
    for (const Case &c : cases) {
        // Needed because the checks below print nothing but true and false, which would not tell
        // the code at fault.
        SCOPED_TRACE(c.cStat);
        EXPECT_EQ(nfe::cStatAutorizado(c.cStat), c.autorizado);
        EXPECT_EQ(nfe::cStatEventoRegistrado(c.cStat), c.registrado);
        EXPECT_EQ(nfe::cStatNaoAtendido(c.cStat), c.naoAtendido);
    }
}
