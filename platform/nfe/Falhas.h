#pragma once

// The failure texts of the NF-e component and the classifier the programs'
// roads call. The roads tell failures apart by words inside a text ("TimeOut",
// "12002", "12004", "12007", "Interno", "Schema", "Duplicidade", "ancelada",
// "não encontrado", "Data de Validade do Certificado", "NFe:", "DigestValue do "):
// every text of the component that carries one of them is built here, and a
// road asks the classifier below instead of searching for the words itself.
// Words from outside (a server's fault, a document's value quoted by the schema
// check) pass through textoDoServidor / mensagemDoSchema, so that they can never
// read as one of ours.

#include <QString>

namespace net {
struct HttpsResponse;
}

namespace nfe {

// SEFAZ's status codes, by what they mean to the component and the roads.
bool cStatAutorizado(int cStat); // 100, 150: the note is authorised
bool cStatEventoRegistrado(int cStat); // 135, 136, 155: the event is registered
// 106, 108, 109, 656: SEFAZ did not look at the request (lot unknown, service
// stopped, consumption limit); nothing was judged, so it is tried again.
bool cStatNaoAtendido(int cStat);

namespace falhas {

// ---- the classifier

// Transmission road: a time-out or a connection failure; the document stays for
// the next tick.
bool tentarNoProximoCiclo(const QString &texto);
// Cancellation road: the same, and an internal error of the exchange ("Interno").
bool tentarNoProximoCicloCancelamento(const QString &texto);
// The document or message is refused for its structure (a schema check, ours
// or SEFAZ's).
bool recusadoPelaEstrutura(const QString &texto);
// The store certificate is missing or expired: the transmission road stops the
// program.
bool falhaDeCertificado(const QString &texto);
// Cancellation road: SEFAZ already holds the note, or holds it as cancelled.
bool jaRegistradoNaSefaz(const QString &texto);
// Duplicate recovery: SEFAZ holds the note under another key, which follows
// "NFe:" ("" when the text names none).
QString chaveRegistradaNaSefaz(const QString &texto);
// Duplicate recovery: SEFAZ's digest of the note differs from ours.
bool digestDiferente(const QString &texto);

// ---- the transport's texts (each a try-again text)

// A failed exchange, in the roads' words (the response must not be ok).
QString transporte(const net::HttpsResponse &resposta);
// Another call to SEFAZ is already waiting on this thread.
QString chamadaEmAndamento();
// The services table has no address for the service.
QString servicoSemEndereco(const QString &servico, const QString &secao, const QString &tabela);
// The answer is not XML, or lacks its root element (`fault`: the server's
// fault text, already passed through textoDoServidor; may be empty).
QString respostaInvalida(const QString &servico, const QString &erro);
QString respostaSem(const QString &servico, const QString &raiz, const QString &fault);

// ---- SEFAZ's answers

// A request SEFAZ did not look at (cStatNaoAtendido): a try-again text.
QString naoAtendido(int cStat, const QString &xMotivo);
// SEFAZ's reason as the roads read it; a reason left empty names the code.
QString motivo(int cStat, const QString &xMotivo);
// A lot's answer: naoAtendido for the codes it covers, motivo otherwise.
QString recusaDoLote(int cStat, const QString &xMotivo);
// A note's refusal: its reason, with the key of a 539 right after "NFe:" (the
// published form writes a blank there).
QString recusaDaNota(int cStat, const QString &xMotivo);
// Try-again texts of an answer that says nothing final about the note.
QString loteEmProcessamento(const QString &recibo, int consultas);
QString reciboInvalido();
QString loteSemProtocolo();
QString eventoSemRetorno();
QString eventoSemRetorno(const QString &chave);
// The note SEFAZ holds was signed with another digest (digestDiferente).
QString digestDifere(const QString &chave, const QString &local, const QString &sefaz);

// ---- the certificate's texts (each falhaDeCertificado)

QString certificadoExpirado(const QString &validade);
QString arquivoCertificadoIlegivel(const QString &arquivo);
QString certificadoForaDoArquivo(const QString &numeroSerie, const QString &arquivo);
QString certificadoSemNumeroSerie();
QString certificadoForaDoRepositorio(const QString &numeroSerie, const QString &repositorio);

// ---- the schema check's texts (each recusadoPelaEstrutura)

QString schemaIlegivel(const QString &arquivo, const QString &erros);
QString schemaDocumentoIlegivel(const QString &erro);
QString schemaRecusou(const QString &arquivo, const QString &erros);
// A validator's message without the document's own values: the element and
// the rule it broke are enough, and a value's digits or words would read as a
// time-out or a missing certificate.
QString mensagemDoSchema(const QString &mensagem);

// ---- words from outside

// A server's text told along with one of ours, reworded so that it cannot
// read as a store certificate failure (which stops the program).
QString textoDoServidor(const QString &texto);

} // namespace falhas
} // namespace nfe
