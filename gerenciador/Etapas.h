#pragma once

#include <QString>

// The stages that the timer cycle and the transmission road hand work to,
// each filled in a unit of its own: EtapasRecuperacao.cpp (the duplicate
// recovery), EtapasCancelamento.cpp (the cancellation road) and
// EtapasSincronizacao.cpp (the sales synchronisation of the time windows).
// A stage runs inside the tick on the user-interface thread, with the timer
// off; it may block on the network. It reaches the tray form's state, NF-e
// component and database through the motor (MotorGerenciador.h), the road's
// file routines through ArquivosContingencia.h, and tells failures apart only
// through the NF-e component's classifier. Whatever it deletes from the
// contingency folder it has first written whole where it belongs (a temporary
// name and a rename), so that a crash at any moment loses no document.

class TMotorGerenciador;

// What the handling of one contingency entry tells the scan.
enum class TDesfecho {
    Segue, // go on with the next entry
    EncerraVarredura, // end this tick's contingency scan; what is left waits for the next tick
    EncerraPrograma, // the program must end (a store certificate failure)
};

// One document of the contingency folder on its way through the transmission
// road, with the values the road has gathered when it hands the document over.
struct TDocumentoContingencia
{
    QString Caminho; // path in the contingency folder
    QString Nome; // file name, as listed
    qint64 Tamanho = 0; // size in bytes, as listed
    QString Radical; // name stem: characters 1-49 of the name
    QString Dia; // "yymmdd" of the loaded note's emission (also the motor's PublicData)
    QString Chave; // the loaded note's access key
    QString Status; // SEFAZ's status of the last send, as text ("204")
    QString Mensagem; // the trimmed error text of the send, or SEFAZ's reason
    QString Motivo; // xMotivo of the send's answer
    bool EmissaoAlterada = false; // the document was rewritten with new dates after a 704

    // Gravacao + Dia + "/".
    QString PastaDia() const;
};

// One entry of the contingency folder as the scan meets it.
struct TEntradaContingencia
{
    QString Caminho;
    QString Nome;
    qint64 Tamanho = 0;
};

namespace Etapa {

// ---- Duplicate recovery and cancellation road (EtapasRecuperacao.cpp)

// SEFAZ answered the send with 204, 150, 228 or 704 (after the road's own
// handling of 704). Receives the document still in the contingency folder and
// still loaded, as sent, as the first note of motor.ACBrNFe1. Must find out by
// a status query whether SEFAZ holds the note and file it in doc.PastaDia() as
// stem + "OK.XML" (with SEFAZ's protocol) or stem + "CT.XML", tidy the day
// folder (MontaChaveNova, TestaDestinoOK), delete the contingency file once the
// target is written, and log what it did. Returns Segue when the document was
// filed, EncerraVarredura when the query failed (the document stays or is
// parked as the recovery decides).
TDesfecho RecuperaPorConsulta(TMotorGerenciador &motor, TDocumentoContingencia &doc);

// SEFAZ answered 539: it holds the note under the other key that follows "NFe:"
// in doc.Mensagem. Receives the document as above. Must rebuild the authorised
// document around SEFAZ's digest and protocol, or fall back to the status
// query, filing and logging as RecuperaPorConsulta. Returns EncerraVarredura
// after a rebuild or a failed query, Segue when the query filed the document.
TDesfecho RecuperaPorDigest(TMotorGerenciador &motor, TDocumentoContingencia &doc);

// A contingency entry whose name contains "CAN" and which the scan could open.
// Must file an accepted cancellation into the day folder of its event, send a
// pending one as a cancellation event (first making sure SEFAZ holds the
// note), and log each outcome. When the file cannot be read it turns
// motor.Timer1 on if it is off and ends the scan. Returns EncerraVarredura for
// a time-out, a send SEFAZ never judged (the store certificate), a schema
// message on the event or a failed write, Segue otherwise (also when the file
// stays for the next tick).
TDesfecho TrataCancelamento(TMotorGerenciador &motor, const TEntradaContingencia &entrada);

// ---- Sales synchronisation (EtapasSincronizacao.cpp)

// At start, once the configuration object is filled: places the backend's base
// address and API key in motor.pURL_API and motor.ASupabaseKey. Neither value
// is ever logged or shown.
void ParametrizaBackend(TMotorGerenciador &motor);

// The sales window, in this order, after the cycle has cleared motor.vFaixas
// and logged "ABC Inic"; the cycle logs "ABC Fim" after the last one.
// LoopCupons totals today's coupon files into motor.vFaixas and the payment and
// product totals, sending each terminal's sales and the payment totals as it
// goes; false when a listing or a read failed (the cycle does not look).
bool LoopCupons(TMotorGerenciador &motor);
// Sends the hourly totals motor.vFaixas.
void UpsertFaixaHoraria(TMotorGerenciador &motor);
// Sends the per-product totals LoopCupons gathered, in chunks.
void PreparaTransmissaoABC(TMotorGerenciador &motor);

// A product window, between the cycle's "Prd Ini" and "Prd Fim" lines (which
// show motor.publicSeraoTransmitidos): reads the products at or below a
// non-zero minimum stock or with negative stock from the back-office database
// (motor.Banco) and pushes them to the backend. The cycle counts the push in
// motor.publicQuantosSelectProd.
void PreparaTransmissaoProdutos(TMotorGerenciador &motor);

} // namespace Etapa
